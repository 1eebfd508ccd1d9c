#pragma once

#include <QString>
#include <QWidget>


// The opportunity grid as the windows of this library and above host it
// (the main window's opportunity view, the filter result window). The
// frame lives with the contact windows; the program's lists host makes it.
class TQVOppGridView : public QWidget
{
  Q_OBJECT

public:
  // A new frame, or nullptr in a program without the lists host.
  static TQVOppGridView *Create(QWidget *aParent);

  explicit TQVOppGridView(QWidget *aParent = nullptr);
  ~TQVOppGridView() override;

  // Lets go of the rows and of the connection they were read through; the
  // next activation reads through the connection open then. The program
  // runs ReleaseAll before the data module closes a connection.
  virtual void ReleaseConnection() = 0;
  static void ReleaseAll();

  // Fills the sort box, applies the database's options and the stored
  // layout; call once a database is open.
  virtual void Init() = 0;
  // Runs the query when it has not run for the current settings.
  virtual void ActivateDBComps() = 0;
  // Runs the query again.
  virtual void RefreshGrid() = 0;
  virtual void FreeDBActions() = 0;

  // Lists the opportunities of a FROM and a WHERE text ("FROM ...",
  // "WHERE ..."; both empty: every opportunity) and runs the query now.
  virtual void RunQuickFilter(const QString &aFrom, const QString &aWhere) = 0;
  // Lists the opportunities of a filter's statement text ("from ... where
  // ...", as a saved filter runs it or the filter editor makes it) and runs
  // the query now. A text that is not a closed condition lists nothing.
  virtual void RunFilterSQLText(const QString &aFilterSQLText) = 0;
  // Narrows the list to the opportunities of contacts with these e-mail
  // addresses (comma text) and of their organisations.
  virtual void SetEIEmail(const QString &aEmails) = 0;

  virtual void SetExtendedViewVisible(bool aVisible) = 0;
  // Lays the extended view out again from the settings (after the options
  // dialog) and fills it for the current row.
  virtual void InitEV() = 0;
  virtual void ActivateEVComps() = 0;

  // Keys of the current row; -1 without a usable result.
  virtual int OOKey() const = 0;
  virtual int NAKey() const = 0;
  virtual int SelectedCount() const = 0;
  virtual int RecordCount() = 0;

  // The commands of the main window and the filter window on the rows.
  virtual void ExportOpps() = 0;
  virtual void DMUOpps() = 0;
  virtual void PrintSelectedOpportunities() = 0;
  virtual void AddSelectedOppsToGroup() = 0;
  virtual void AddSelectedOppsToCallList() = 0;
  virtual void DeleteSelectedOpps() = 0;
  virtual void OpenOpportunity() = 0;
  virtual void EmailOpportunity() = 0;
  virtual void ReceiveCall() = 0;
  virtual void PlaceCall() = 0;
  virtual void ScheduleTask() = 0;
  virtual void ScheduleAppt() = 0;
  virtual void AssignTask() = 0;
  virtual void AssignAppt() = 0;

Q_SIGNALS:
  // A new result is bound, or the selection changed.
  void RowsChanged();
};
