#include "main/startup.h"

#include "core/picture.h"

namespace kvr::app {

std::string ddmmyyyy(Date d) {
  return d ? Picture("@d06").format(d) : std::string();
}
std::string hhmm(Time t) {
  return t ? Picture("@t01").format(t) : std::string();
}
std::string yyyymmdd(Date d) {
  return d ? Picture("@d12").format(d) : std::string();
}

int feedingReminderDays(Date lastUpdate, int interval, Date today) {
  if (!lastUpdate || interval <= 0) return 0;
  int days = today - lastUpdate;
  return days > interval ? days : 0;
}

std::string feedingReminderText(Date lastUpdate, int days) {
  return "Feeding Material Consumed was last Updated on: " + ddmmyyyy(lastUpdate) + "\n" + "        That is " +
         std::to_string(days) + " Day(s) in the past.\n\n" +
         "       Update the Animal's Production and Feeding Groups,\n" +
         "the Actual Daily Feeding for Production and Feeding Groups\n" +
         "and then run the Update Feeding Material Consumed Function!\n";
}

namespace {
bool sameMonth(Date a, Date b) {
  return yearOf(a) == yearOf(b) && monthOf(a) == monthOf(b);
}
int monthIndex(Date d) {
  return yearOf(d) * 12 + monthOf(d) - 1;
}
}  // namespace

bool herdCompositionDue(int fromDay, Date newestSnapshot, Date today) {
  if (fromDay == 0 || dayOf(today) < fromDay) return false;
  if (newestSnapshot && sameMonth(newestSnapshot, today)) return false;
  return true;
}

bool herdBreedAnalysisDue(Date newestAnalysis, Date today) {
  if (!newestAnalysis) return true;
  return monthIndex(newestAnalysis) < monthIndex(today) - 1;
}

bool dispensaryHistoryDue(Date newestHistory, Date today) {
  return !(newestHistory && sameMonth(newestHistory, today));
}

StudbookCheck studbookCheck(bool hasMembers, int interval, Date lastExport, Time exportTime, Date today, Time now) {
  if (!hasMembers || interval == 0) return StudbookCheck::Nothing;
  if (lastExport == 0) return StudbookCheck::AskNeverExported;
  Date due = lastExport + interval;
  if (due < today - 1) return StudbookCheck::AskOverdue;
  if (due == today + 1 && now < exportTime) return StudbookCheck::RemindTomorrow;
  if (due == today && now < exportTime) return StudbookCheck::RemindToday;
  return StudbookCheck::Nothing;
}

std::string studbookQuestion(StudbookCheck check, Date lastExport) {
  if (check == StudbookCheck::AskNeverExported)
    return "An Animal Statistics Export to SA Studbook was not Done Before...\n\tCan new Export Files for "
           "Transmission be Generated?";
  return "The Last Animal Statistics Export to SA Studbook was on " + ddmmyyyy(lastExport) + "\n\n" +
         "\tCan new Export Files for Transmission be Generated?";
}

std::string studbookReminder(StudbookCheck check, Time exportTime) {
  if (check == StudbookCheck::RemindTomorrow)
    return "\tThe Next Animal Statistics Export to SA Studbook is due Tomorrow at " + hhmm(exportTime) + "\n\n" +
           "Please Make Sure that the Calving, Reproduction & Daily Production Informatiom is up to date!";
  return "\tThe Next Animal Statistics Export to SA Studbook is due Today at " + hhmm(exportTime) + "\n\n" +
         "Please Make Sure that the Calving, Reproduction & Daily Production Informatiom is up to date" + "\n\n" +
         "\tand Leave the Program Running to Automatically Generate the Export Files!";
}

bool studbookExportDueNow(bool hasMembers, int interval, Date lastExport, Time exportTime, Time lastExportTime,
                          Date today, Time now) {
  return hasMembers && interval > 0 && lastExport + interval == today && now > exportTime && lastExportTime == 0;
}

int backupReminderDays(Date lastBackup, int interval, Date today) {
  if (!lastBackup || interval <= 0) return 0;
  int days = today - lastBackup;
  return days > interval ? days : 0;
}

std::string backupQuestion(Date lastBackup, int days) {
  return "The Last Backup was done on the " + ddmmyyyy(lastBackup) + " (" + std::to_string(days) + "-Days Ago).\n\n" +
         "               Do You want to Create a new Backup?";
}

}  // namespace kvr::app
