#include "QVCollaboration.h"

bool TQVMailSystems::GroupWiseAvailable()
{
  return false;
}

QString TQVMailSystems::OutlookCurVer()
{
  return QString();
}

TQVCollaboration::TQVCollaboration(TQVCollaborationMode aMode, TQVOutlookApp *aOutlookApp,
                                   TQVDBDataFiller *aDataFiller)
    : fMode(aMode), fOutlookApp(aOutlookApp), fDataFiller(aDataFiller)
{
}

TQVCollaboration::~TQVCollaboration() = default;

bool TQVCollaboration::Login(QString &aEmailAddress, QString &aDisplayName)
{
  Q_UNUSED(aEmailAddress);
  Q_UNUSED(aDisplayName);
  // Neither mail system can be reached from this platform, so there is
  // nobody to log in as in any mode.
  return false;
}

// No mail-system form exists on this platform yet: every entry answers
// that it did not run, so that the window that asked can say so.
bool TQVCollaboration::ScheduleTask(int, int) { return false; }
bool TQVCollaboration::ScheduleAppt(int, int) { return false; }
bool TQVCollaboration::AssignTask(int, int) { return false; }
bool TQVCollaboration::AssignAppt(int, int) { return false; }
bool TQVCollaboration::ScheduleCallback(int) { return false; }
bool TQVCollaboration::AssignCallback(int) { return false; }
bool TQVCollaboration::Note(int) { return false; }
bool TQVCollaboration::OpenCalendar() { return false; }
bool TQVCollaboration::OpenEvent(const QString &aExtId) { return aExtId.isEmpty(); }
bool TQVCollaboration::OpenEmail(const QString &) { return false; }
bool TQVCollaboration::ShowWhileOutForHistory(int) { return false; }

QString TQVCollaboration::NotAvailableText()
{
  return tr("Tasks, appointments, call backs and e-mail through the mail system are not available in this version "
            "of Quorvane.");
}

bool ShowWhileOut(int)
{
  return false;
}

bool TQVEmail::DoQVMailContact(int, int, int)
{
  return false;
}

bool TQVEmail::DoQVMailList(const QStringList &, int)
{
  return false;
}

void TEvents::StartDateChange(QDate &aFrom, QDate &aTo)
{
  if (aFrom.isValid() && aTo.isValid() && aFrom > aTo)
    aTo = aFrom;
}

void TEvents::DueDateChange(QDate &aFrom, QDate &aTo)
{
  if (aFrom.isValid() && aTo.isValid() && aTo < aFrom)
    aFrom = aTo;
}

bool TEvents::UpdateContactEvents(TQVCollaboration *)
{
  return false;
}
