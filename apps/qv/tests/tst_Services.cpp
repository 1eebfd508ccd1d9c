// The interfaces the libraries leave to qv, as the program fills them: none
// whose subsystem is part of the program may answer "not available", and
// those whose subsystem is not still reach the user.

#include "PostOfficeWindows.h"
#include "IQVMailHost.h"
#include "ImportGWEmail.h"
#include "QVCollaboration.h"
#include "Services.h"

#include "CU.h"
#include "ContactDisplay.h"
#include "ContactMerge.h"
#include "ContactPropertyFrame.h"
#include "IQVContactsHost.h"
#include "IQVListsHost.h"
#include "IQVOutputHost.h"
#include "IQVShellHost.h"
#include "DMUMain.h"
#include "QuickView.h"
#include "CustomMsg.h"
#include "FilterView.h"
#include "EmailCore.h"
#include "MainGridEVFrame.h"
#include "OppGridEV.h"
#include "MassMailer.h"
#include "QVCollaboration.h"
#include "QVDBAccess.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVDemoDatabase.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVMain.h"
#include "QVMainWindowFixture.h"
#include "QVMainState.h"
#include "QVDialler.h"
#include "QVOptions.h"
#include "QVRegistryHive.h"
#include "QVTapiDataMod.h"
#include "IQVCollaborationHost.h"
#include "IQVDatabaseHost.h"
#include "IQVSyncHost.h"
#include "QVCOMObj.h"
#include "QVPrivateBus.h"
#include "Records.h"
#include "QVRegRdr.h"
#include "SmtpSink.h"

#include "ScheduleWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QTimer>

#include <QCoreApplication>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

bool QVTestPrompterInstalled();
bool QVTestPrompterIsTheDialog();

namespace {

class QVServices : public QVMainWindowFixture
{
protected:
  void SetUp() override
  {
    QVMainWindowFixture::SetUp();
    ASSERT_TRUE(MakeDemoDatabase());
    TQVADOConnection con;
    con.SetProviderType(ptSQLite);
    con.SetServer(fDir.filePath(QStringLiteral("demo.sqlite")));
    con.SetConnected(true);
    auto action = con.ExecuteSQL(QVGridFixture::Name(901, "Anna", "Alder", "Alder, Anna", "Female", 1, 1));
    ASSERT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString();
  }
};

} // namespace

TEST_F(QVServices, EveryInterfaceTheProgramReachesIsFilled)
{
  {
    TQVProgramServices services;
    TQVDatamod datamod;
    services.InstallDatamod(datamod);

    EXPECT_NE(dynamic_cast<TQVDatamodWindows *>(datamod.UI()), nullptr);
    EXPECT_TRUE(QVTestPrompterIsTheDialog());
    // Every layer below reaches the program through its host.
    EXPECT_NE(QVDatabaseHost(), nullptr);
    EXPECT_NE(QVListsHost(), nullptr);
    EXPECT_NE(QVContactsHost(), nullptr);
    EXPECT_NE(QVOutputHost(), nullptr);
    EXPECT_NE(QVShellHost(), nullptr);
    EXPECT_NE(dynamic_cast<TQVQuickViewPicker *>(QVContactPicker()), nullptr);
    {
      std::unique_ptr<TQVOppGridView> opps(TQVOppGridView::Create(nullptr));
      EXPECT_NE(dynamic_cast<TfrmOppGridEV *>(opps.get()), nullptr);
    }
    EXPECT_NE(QVSyncHost(), nullptr);
    // The filter result window's opportunities are the opportunity grid.
    {
      QWidget parent;
      std::unique_ptr<IQVOppFilterFrame> frame = QVShellHost()->CreateOppFilterFrame(&parent);
      ASSERT_NE(frame, nullptr);
      EXPECT_NE(qobject_cast<TfrmOppGridEV *>(frame->Widget()), nullptr);
    }
    // The post office: its windows take the commands and the items shown.
    EXPECT_NE(dynamic_cast<TQVPostOfficeWindows *>(TGWApiCommander::Target()), nullptr);
    EXPECT_NE(dynamic_cast<TQVPostOfficeWindows *>(TOLApiApplication::Display()), nullptr);
    EXPECT_NE(dynamic_cast<TQVPostOfficeLoginPrompt *>(QVPostOfficeAccess().Prompt), nullptr);

    // The windows collaboration opens (the contact window, the mail window
    // question and the phone choice, the open items, the e-mail import
    // window and the outside mail server) are one host's, which the
    // compiler holds complete; the queued commands go through the
    // collaboration dispatch.
    EXPECT_NE(QVCollaborationHost(), nullptr);

    // Mail-system commands queued while no database was open: an item the
    // post office cannot give is named to the user rather than vanishing.
    datamod.GWEventQueueList = QStringList{QStringLiteral("item-1")};
    TfrmQVMain window(&datamod);
    services.InstallMainWindow(window, datamod);
    // Dialling: made once the main window stands, through the desktop's
    // phone program, and the options dialog chooses among its devices.
    ASSERT_NE(services.Tapi(), nullptr);
    EXPECT_NE(dynamic_cast<TQVDesktopDialler *>(services.Tapi()->Dialler()), nullptr);
    // The options dialog: its mail-system questions follow the open
    // database's mode, and the dialog offers what that mail system allows
    // (GroupWise mass mail only where the database is not an Outlook one).
    IQVShellHost *shell = QVShellHost();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->CanSelectTapiDevice());
    for (TQVCollaborationMode mode : {cmNone, cmGW, cmOL}) {
      TQVCollaboration collaboration(mode, nullptr, datamod.DataFiller());
      EXPECT_EQ(shell->GroupWiseMode(), mode == cmGW) << int(mode);
      EXPECT_EQ(shell->OutlookMode(), mode == cmOL) << int(mode);
      TfrmQVOptions dlg;
      QRadioButton *gw = nullptr;
      for (QRadioButton *r : dlg.findChildren<QRadioButton *>())
        if (r->text() == QStringLiteral("GroupWise"))
          gw = r;
      ASSERT_NE(gw, nullptr);
      EXPECT_EQ(gw->isEnabled(), mode != cmOL) << int(mode);
      dlg.reject();
    }
    EXPECT_FALSE(services.Tapi()->Settings().Enabled);
    window.show();
    ASSERT_TRUE(window.DatabaseOpen());
    EXPECT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Messages.value(0).contains(QStringLiteral("item-1: Unable to locate task.")))
        << Messages.value(0).toStdString();

    // The main window opens contact windows.
    TfrmQVMain::OpenContact(901, QString(), -1);
    QCoreApplication::processEvents();
    TfrmContactDisplay *contact = TfrmContactDisplay::FindWindow(901);
    ASSERT_NE(contact, nullptr);
    EXPECT_TRUE(contact->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The grid's "Create Opportunity" has its template choice.
    QTimer::singleShot(0, [] {
      if (QWidget *dialog = QApplication::activeModalWidget())
        dialog->close();
    });
    QList<int> templates{7};
    EXPECT_EQ(QVListsHost()->PickOppTemplates(templates), qprCancel);
    EXPECT_EQ(templates, QList<int>{7});

    // The grid's and the members tab's merge opens the wizard, with the
    // contact windows' property frame on its property page.
    ASSERT_TRUE(QVListsHost()->ShowContactMerge({QStringLiteral("901")}, datamod.DataFiller(), QString()));
    TfrmContactMerge *merge = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (auto *form = qobject_cast<TfrmContactMerge *>(widget); form && form->isVisible())
        merge = form;
    ASSERT_NE(merge, nullptr);
    EXPECT_NE(merge->findChild<TfrmContactProperty *>(), nullptr);
    EXPECT_TRUE(merge->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The grids let go of a connection before the data module frees it.
    TfrmMainGridEV grid(datamod, QVRecords());
    grid.SetGridMode(true);
    grid.SetupGrid(0, 0);
    grid.ActivateDbComps();
    ASSERT_TRUE(grid.Model()->HasQuery()) << grid.Model()->LastError().toStdString();
    EXPECT_NE(datamod.ConnectToDatabase(QStringLiteral("SQLite"), fDir.filePath(QStringLiteral("gone/x.sqlite")),
                                        QString(), QString(), QString(), false),
              QString());
    EXPECT_FALSE(grid.Model()->HasQuery());
    EXPECT_EQ(grid.gridMain->model()->rowCount(), 0);
  }
  // Gone with the program: the built-in answers again.
  EXPECT_FALSE(QVTestPrompterInstalled());
  EXPECT_EQ(QVDatabaseHost(), nullptr);
  EXPECT_EQ(QVSyncHost(), nullptr);
  EXPECT_EQ(QVCollaborationHost(), nullptr);
  EXPECT_EQ(QVListsHost(), nullptr);
  EXPECT_EQ(QVContactsHost(), nullptr);
  EXPECT_EQ(QVOutputHost(), nullptr);
  EXPECT_EQ(QVShellHost(), nullptr);
  EXPECT_EQ(QVMailHost(), nullptr);
  EXPECT_EQ(TGWApiCommander::Target(), nullptr);
  EXPECT_EQ(TOLApiApplication::Display(), nullptr);
  EXPECT_EQ(QVContactPicker(), nullptr);
}

TEST_F(QVServices, TheDatabaseCollaborationAndSyncHostsLiveAsLongAsTheProgram)
{
  {
    TQVProgramServices services;
    ASSERT_NE(QVDatabaseHost(), nullptr);
    ASSERT_NE(QVCollaborationHost(), nullptr);
    ASSERT_NE(QVSyncHost(), nullptr);
    // Before the main window stands no wizard can switch the database.
    EXPECT_FALSE(QVSyncHost()->OpenRegisteredDatabase(QStringLiteral("Sales")));
  }
  EXPECT_EQ(QVDatabaseHost(), nullptr);
  EXPECT_EQ(QVCollaborationHost(), nullptr);
  EXPECT_EQ(QVSyncHost(), nullptr);
}

TEST_F(QVServices, MailToOutsideAddressesLeavesThroughTheOptionsSmtpServer)
{
  TQVProgramServices services;
  ASSERT_NE(QVCollaborationHost(), nullptr);
  TQVRegRdr rdr;
  rdr.SetMMSMTPServer(QString());
  EXPECT_EQ(QVCollaborationHost()->OutsideMailServer(), QString());

  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0) << sink.ServerErrors().toStdString();
  rdr.SetMMSMTPServer(QStringLiteral("127.0.0.1"));
  rdr.SetMMSMTPPort(sink.Port());
  EXPECT_EQ(QVCollaborationHost()->OutsideMailServer(), QStringLiteral("127.0.0.1"));
  QString error;
  ASSERT_TRUE(QVCollaborationHost()->SendOutsideMail(QStringLiteral("alice@example.test"),
                                   {QStringLiteral("ann@outside.example"), QStringLiteral("bo@outside.example")},
                                   "From: alice@example.test\r\nSubject: Offer\r\n\r\nBody\r\n", error))
      << error.toStdString();
  const QStringList mails = sink.Messages();
  ASSERT_EQ(mails.size(), 2);
  QStringList rcpts;
  for (const QString &m : mails)
    for (const QJsonValue &r : TSmtpSink::Envelope(m).value(QStringLiteral("rcpt")).toArray())
      rcpts << r.toString();
  rcpts.sort();
  EXPECT_EQ(rcpts, (QStringList{QStringLiteral("ann@outside.example"), QStringLiteral("bo@outside.example")}));
  EXPECT_EQ(TSmtpSink::Read(mails.first()).value(QStringLiteral("plain")).toString().trimmed(), QStringLiteral("Body"));

  // A server that does not answer: the reason comes back.
  rdr.SetMMSMTPPort(1);
  EXPECT_FALSE(QVCollaborationHost()->SendOutsideMail(QStringLiteral("alice@example.test"), {QStringLiteral("ann@outside.example")},
                                    "Subject: x\r\n\r\nx\r\n", error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(QVServices, TheRunningProgramAnswersOnTheSessionBus)
{
  TPrivateBus bus;
  if (!bus.Start()) {
    GTEST_SKIP() << "no dbus-daemon";
  }
  // The program's session bus is the test's own.
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address.toUtf8());
  TQVProgramServices services;
  TQVDatamod datamod;
  services.InstallDatamod(datamod);
  TfrmQVMain window(&datamod);
  services.InstallMainWindow(window, datamod);
  ASSERT_NE(services.Automation(), nullptr);
  // Offered only once the last database has opened, so that no caller
  // hands over work while it is still opening.
  QDBusConnection probe = bus.Connection();
  EXPECT_FALSE(probe.interface()->isServiceRegistered(QStringLiteral("Quorvane.ZEB")).value());
  window.show();
  ASSERT_TRUE(window.DatabaseOpen());
  EXPECT_TRUE(probe.interface()->isServiceRegistered(QStringLiteral("Quorvane.ZEB")).value());

  const QString reply = bus.Call(QStringLiteral("c_GetCurrentDBConStrEx"),
                                       {QStringLiteral("string:"), QStringLiteral("string:"), QStringLiteral("string:"),
                                        QStringLiteral("string:"), QStringLiteral("string:")})
                            .Out;
  EXPECT_TRUE(reply.contains(fDir.filePath(QStringLiteral("demo.sqlite")))) << reply.toStdString();

  // The add-in's group choice is the program's group picker; cancelled,
  // it gives back what it was given.
  bool pickerShown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&pickerShown] {
    if (QWidget *dialog = QApplication::activeModalWidget()) {
      pickerShown = true;
      dialog->close();
    }
  });
  poll.start(50);
  const QString group =
      bus.Call(QStringLiteral("c_SelectGroup"),
               {QStringLiteral("string:Pick"), QStringLiteral("int32:-1"), QStringLiteral("string:")})
          .Out;
  poll.stop();
  EXPECT_TRUE(pickerShown);
  EXPECT_TRUE(group.contains(QStringLiteral("int32 -1\n   string \"\""))) << group.toStdString();
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
