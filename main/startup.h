// The decisions of the start-up checks and of the frame's timer: which of the
// automatic compilations are due in this run, the feeding-material and backup
// reminders, and what the studbook export schedule asks for. Pure functions
// of the dates and times given, so that every case can be tested.
#pragma once

#include <cstdint>
#include <string>

#include "core/datetime.h"

namespace kvr::app {

// Feeding material consumption: the number of days since the last update
// when the reminder is due (both values set and more than `interval` days
// past), else 0.
int feedingReminderDays(Date lastUpdate, int interval, Date today);
std::string feedingReminderText(Date lastUpdate, int days);

// The herd composition summary is due from the day of the month `fromDay`
// (0: never automatic) unless the newest snapshot lies in this month of this
// year.
bool herdCompositionDue(int fromDay, Date newestSnapshot, Date today);
// The herd/breed analysis is due unless the newest analysis covers the month
// before this one, or a later month.
bool herdBreedAnalysisDue(Date newestAnalysis, Date today);
// The dispensary stock history is due unless the newest one lies in this
// month of this year.
bool dispensaryHistoryDue(Date newestHistory, Date today);

// What the start-up checks do about the scheduled studbook export.
enum class StudbookCheck {
  Nothing,
  AskNeverExported,  // no export was ever done: ask whether to export now
  AskOverdue,        // the due date lies more than a day back: ask
  RemindTomorrow,    // due tomorrow, before the export time: tell
  RemindToday,       // due today, before the export time: tell
};
StudbookCheck studbookCheck(bool hasMembers, int interval, Date lastExport, Time exportTime, Date today, Time now);
std::string studbookQuestion(StudbookCheck check, Date lastExport);
std::string studbookReminder(StudbookCheck check, Time exportTime);

// The timer's own test for the scheduled export: due today, after the export
// time, and not exported yet today.
bool studbookExportDueNow(bool hasMembers, int interval, Date lastExport, Time exportTime, Time lastExportTime,
                          Date today, Time now);

// The backup reminder at shut-down: the number of days since the last backup
// when it is due (both values set and more than `interval` days past), else 0.
int backupReminderDays(Date lastBackup, int interval, Date today);
std::string backupQuestion(Date lastBackup, int days);

// "dd/mm/yyyy" (blank for no date), "hh:mm" (blank for no time), "yyyymmdd".
std::string ddmmyyyy(Date d);
std::string hhmm(Time t);
std::string yyyymmdd(Date d);

}  // namespace kvr::app
