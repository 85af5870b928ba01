// The graph windows of the growth and lactation graphs: one window on the
// system's graph class. Its graph has the shared look (grey background,
// white plot area, dotted grids, lines two wide, the name of every second
// point on the X axis, landscape printing), a popup of Zoom Out, Zoom In
// (steps of 25 %), Copy and Print Graph, and nothing on a left click. A
// member gives the caption and fills the sets when the window opens.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "chart/globalinsight.h"
#include "table/table.h"
#include "ui/window.h"

class QChartView;
class QHBoxLayout;

namespace kvr::animals {

class FramedGraph : public chart::GlobalInsight {
 public:
  explicit FramedGraph(bool copyItem = true) : copyItem_(copyItem) {}
  long init(long control, long type, double points) override;

 private:
  bool copyItem_;
};

class GraphWindow : public ui::Window {
 public:
  // `copyItem` off leaves Copy out of the popup.
  GraphWindow(Context& ctx, std::string procedure, const QString& designCaption, std::uint32_t animal,
              bool copyItem = true, QWidget* parent = nullptr);
  FramedGraph& graph() { return graph_; }
  QChartView* view() const { return view_; }
  std::uint32_t animal() const { return animal_; }

 protected:
  // Reads the animal (none: no window, no message; unreadable: told) and
  // fills the graph; false: the window does not open.
  bool opening() override;
  // The caption prefix ("Mass Growth Curve for: ").
  virtual QString captionPrefix() const = 0;
  // Fills the sets and texts of the graph (the header is the caption);
  // false: the window does not open (told).
  virtual bool fill(const QString& caption) = 0;
  // Room above the graph for a window's own entries.
  QHBoxLayout* top() const { return top_; }

 private:
  FramedGraph graph_;
  QChartView* view_ = nullptr;
  QHBoxLayout* top_ = nullptr;
  std::uint32_t animal_;
};

}  // namespace kvr::animals
