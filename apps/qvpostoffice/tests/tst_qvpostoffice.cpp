/*
 * Tests the post office tool from outside, as a child process, and then opens the file it wrote to
 * check what was stored. Run passes the same file to every call, so the calls build on each other:
 * the list and the grant need the mailboxes added before them. Each test has its own temporary
 * folder and so starts without a post office.
 */
#include "QVPostOffice.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

class QVPostOfficeTool : public ::testing::Test
{
protected:
  // Runs the tool on the test's post office, the input given on stdin.
  int Run(const QStringList &aArgs, const QByteArray &aInput, QString &aOut)
  {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool stores and loads per-user settings; these variables keep it within the temporary
    // folder.
    env.insert(QStringLiteral("HOME"), fHome.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), fHome.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), fHome.filePath(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_POSTOFFICE_TOOL), QStringList{QStringLiteral("--location"), File()} + aArgs);
    p.write(aInput);
    // Ends the tool's input, so a command reading a password gets an empty line instead of waiting
    // when none was given.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    // Both outputs are joined, so one string serves for checking results and error messages.
    aOut = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
  }
  QString File() const { return fHome.filePath(QStringLiteral("po.db")); }

  QTemporaryDir fHome;
};

TEST_F(QVPostOfficeTool, AdministersMailboxesListsAndGrants)
{
  QString out;
  ASSERT_EQ(Run({QStringLiteral("add-mailbox"), QStringLiteral("alice"), QStringLiteral("Alice Example"),
                 QStringLiteral("alice@example.test")},
                "s3cret\n", out),
            0)
      << out.toStdString();
  ASSERT_EQ(Run({QStringLiteral("add-mailbox"), QStringLiteral("bob"), QStringLiteral("Bob"), QStringLiteral("bob@x")},
                "other\n", out),
            0)
      << out.toStdString();
  ASSERT_EQ(Run({QStringLiteral("add-list"), QStringLiteral("sales"), QStringLiteral("Sales"), QStringLiteral("alice"),
                 QStringLiteral("bob")},
                {}, out),
            0)
      << out.toStdString();
  ASSERT_EQ(Run({QStringLiteral("grant"), QStringLiteral("alice"), QStringLiteral("bob")}, {}, out), 0)
      << out.toStdString();
  ASSERT_EQ(Run({QStringLiteral("add-book"), QStringLiteral("alice"), QStringLiteral("Clients")}, {}, out), 0)
      << out.toStdString();
  ASSERT_EQ(Run({QStringLiteral("list")}, {}, out), 0);
  EXPECT_TRUE(out.contains(QStringLiteral("sales\tSales\tMAPIPDL\talice,bob"))) << out.toStdString();
  // The listing must not give away a password.
  EXPECT_FALSE(out.contains(QStringLiteral("s3cret")));

  // Refused whole, with the reason: a name taken, a member that is not
  // there, a login with a quote.
  for (const QStringList &args :
       {QStringList{QStringLiteral("add-mailbox"), QStringLiteral("ALICE"), QString(), QString()},
        QStringList{QStringLiteral("add-list"), QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("nobody")},
        QStringList{QStringLiteral("add-mailbox"), QStringLiteral("a\"b"), QString(), QString()},
        QStringList{QStringLiteral("grant"), QStringLiteral("alice"), QStringLiteral("nobody")},
        QStringList{QStringLiteral("add-book"), QStringLiteral("nobody"), QStringLiteral("Clients")},
        QStringList{QStringLiteral("add-book"), QStringLiteral("alice"), QStringLiteral("CLIENTS")}}) {
    // Exit code 1 shows that the post office refused the command; a wrong number of words would
    // give 2. ALICE and CLIENTS differ from existing names only in case and still count as taken.
    // Commands that need no password ignore the input.
    EXPECT_EQ(Run(args, "pw\n", out), 1) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(out.trimmed().isEmpty());
  }

  QString error;
  auto po = TQVPostOffice::Open(TQVPostOfficeLocation::FromText(File()), error);
  ASSERT_TRUE(po) << error.toStdString();
  EXPECT_TRUE(po->CheckPassword(QStringLiteral("alice"), QStringLiteral("s3cret")));
  EXPECT_TRUE(po->HasGrant(QStringLiteral("alice"), QStringLiteral("bob")));
  // A grant works in one direction only: bob may open alice's mailbox, not the reverse.
  EXPECT_FALSE(po->HasGrant(QStringLiteral("bob"), QStringLiteral("alice")));
  // alice, bob and the list sales, which counts as a mailbox here; the refused commands added
  // nothing.
  EXPECT_EQ(po->Mailboxes().size(), 3);
  ASSERT_EQ(po->AddressBooks(QStringLiteral("alice")).size(), 1);
  EXPECT_EQ(po->AddressBooks(QStringLiteral("alice")).first().Name, QStringLiteral("Clients"));
}

} // namespace
