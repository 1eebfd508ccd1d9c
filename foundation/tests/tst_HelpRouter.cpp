/*
 * Checks how help requests become page paths, and what the user is told when a page cannot be
 * shown. A recording viewer stands in for the browser, so a test sends jumps, keywords or command
 * codes to the router and then compares the paths the viewer was handed. The first fixture mostly
 * needs path names alone; the second builds a real help folder, because keyword lookup depends on
 * the contents page and the topic files. Each fixture owns its router, and since constructing a
 * second one while the first lives throws, a test must not create another.
 */
#include "HelpRouter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "WinUtils.h"

namespace {

class FakeViewer : public THelpViewer
{
public:
  bool OpenPage(const QString &aPath) override
  {
    // Recorded before the answer is given, so a refused page is listed as well.
    Pages << aPath;
    return Opens;
  }
  // The position is dropped; tests compare the text alone.
  bool ShowPopup(int, int, const QString &aText) override
  {
    Popups << aText;
    return true;
  }
  QStringList Pages;
  QStringList Popups;
  bool Opens = true; // false: as if no browser could be started
};

} // namespace

class HelpRouterTest : public ::testing::Test
{
protected:
  // The help file's name without its extension becomes the page folder: qv.chm leads to
  // /opt/qv/help/qv/.
  void SetUp() override { fRouter.SetHelpfile(QStringLiteral("/opt/qv/help/qv.chm")); }
  FakeViewer fViewer;
  // Must stay below fViewer: members are destroyed in reverse order, so the viewer outlives the
  // router that was given its address.
  THTMLhelpRouter fRouter{&fViewer};
};

TEST_F(HelpRouterTest, JumpOpensTheTopicPageOfTheHelpFolder)
{
  EXPECT_TRUE(fRouter.HelpJump(QString(), QStringLiteral("Outlook_Manual_Email_Import.htm")));
  // A named help file changes the folder for this jump alone, as the next jump is back in qv. A
  // topic without an extension gains .htm, and an empty one means index.htm.
  EXPECT_TRUE(fRouter.HelpJump(QStringLiteral("/opt/qv/help/loader.chm"), QStringLiteral("Start")));
  EXPECT_TRUE(fRouter.HelpJump(QString(), QString()));
  EXPECT_EQ(fViewer.Pages, (QStringList{QStringLiteral("/opt/qv/help/qv/Outlook_Manual_Email_Import.htm"),
                                        QStringLiteral("/opt/qv/help/loader/Start.htm"),
                                        QStringLiteral("/opt/qv/help/qv/index.htm")}));
}

TEST_F(HelpRouterTest, TopicNamesAreCleanedOnlyWhenAsked)
{
  fRouter.HelpJump(QString(), QStringLiteral("Two Words"));
  fRouter.SetValidateID(true);
  fRouter.HelpJump(QString(), QStringLiteral("Two Words"));
  EXPECT_EQ(fViewer.Pages, (QStringList{QStringLiteral("/opt/qv/help/qv/Two Words.htm"),
                                        QStringLiteral("/opt/qv/help/qv/Two_Words.htm")}));
  // Dot, percent sign and blank become underscores; quote, comma, slashes, colon, question mark
  // and bar vanish; & and * turn into +, angle brackets into ~, square brackets into round ones.
  // Umlauts lose their dots and sharp s becomes a single s.
  EXPECT_EQ(THTMLhelpRouter::CleanTopicName(QStringLiteral("a.b%c \"d,e/f:g?h\\i|j&k*l<m>n[o]p\u00C4\u00F6\u00FC\u00DF"))
                .toStdString(),
            "a_b_c_defghij+k+l~m~n(o)paous");
}

TEST_F(HelpRouterTest, TopicsNeverLeaveTheHelpFolder)
{
  // Topic cleaning is still off here, so the refusal does not depend on it. The viewer is not even
  // asked.
  EXPECT_FALSE(fRouter.HelpJump(QString(), QStringLiteral("../../etc/passwd.htm")));
  EXPECT_TRUE(fViewer.Pages.isEmpty());
}

TEST_F(HelpRouterTest, RoutedCommands)
{
  // Passed by reference: the router clears it once it has dealt with the command itself.
  bool callHelp = true;
  EXPECT_TRUE(fRouter.HelpCommand(THTMLhelpRouter::HELP_CONTEXT, QStringLiteral("1200"), callHelp));
  EXPECT_FALSE(callHelp);
  EXPECT_TRUE(fRouter.HelpContent());
  EXPECT_EQ(fViewer.Pages, (QStringList{QStringLiteral("/opt/qv/help/qv/1200.htm"),
                                        QStringLiteral("/opt/qv/help/qv/index.htm")}));

  // A handler that clears CallHelp answers alone.
  fRouter.OnHelp = [](int, const QString &, bool &aCallHelp) {
    aCallHelp = false;
    return true;
  };
  EXPECT_TRUE(fRouter.HelpKeyword(QStringLiteral("phone")));
  EXPECT_EQ(fViewer.Pages.size(), 2);
  // Removed so that the commands below reach the router's own handling again.
  fRouter.OnHelp = nullptr;

  // Without HTML pages, a main-window show type counts a pop-up position
  // request as done; the old engine is not there for anything else.
  fRouter.SetHelpType(htWinhelp);
  fRouter.SetShowType(stMain);
  callHelp = true;
  EXPECT_TRUE(fRouter.HelpCommand(THTMLhelpRouter::HELP_SETPOPUP_POS, QString(), callHelp));
  EXPECT_FALSE(fRouter.HelpCommand(THTMLhelpRouter::HELP_CONTEXTPOPUP, QStringLiteral("5"), callHelp));
  EXPECT_FALSE(fRouter.HelpPopup(1, 2, QStringLiteral("x")));
  fRouter.SetHelpType(htHTMLhelp);
  EXPECT_TRUE(fRouter.HelpPopup(1, 2, QStringLiteral("tip")));
  // Holding "tip" alone also proves that the refused pop-up above never reached the viewer.
  EXPECT_EQ(fViewer.Popups, QStringList{QStringLiteral("tip")});
}

// Help that cannot be shown is never silent: the user hears whether the
// page is missing or no browser could show it.
TEST_F(HelpRouterTest, UserIsToldWhenAPageCannotBeShown)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("qv")));
  // An empty file will do, since the viewer is faked and only the file's existence affects the
  // message.
  QFile page(dir.path() + QStringLiteral("/qv/Contact_Display.htm"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  fRouter.SetHelpfile(dir.path() + QStringLiteral("/qv.chm"));
  QStringList told;
  TWinUtils::SetMessageHandler([&told](const QString &aText) { told << aText; });

  EXPECT_TRUE(fRouter.HelpJump(QString(), QStringLiteral("Contact_Display.htm")));
  EXPECT_TRUE(told.isEmpty());

  // From here each page request fails, and the message depends on whether the file exists.
  fViewer.Opens = false;
  EXPECT_FALSE(fRouter.HelpJump(QString(), QStringLiteral("Contact_Display.htm")));
  // Asserted, not expected, because told[0] below needs an element.
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains(QStringLiteral("\"Contact_Display.htm\" could not be shown: no web browser")))
      << told[0].toStdString();

  told.clear();
  EXPECT_FALSE(fRouter.HelpJump(QString(), QStringLiteral("Missing_Window.htm")));
  EXPECT_FALSE(fRouter.HelpJump(QString(), QStringLiteral("../../etc/passwd.htm")));
  ASSERT_EQ(told.size(), 2);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("The help page \"Missing_Window.htm\" was not found in the folder")))
      << told[0].toStdString();
  EXPECT_TRUE(told[1].contains(QStringLiteral("was not found"))) << told[1].toStdString();

  // A keyword whose page fails falls back to the contents; one message.
  told.clear();
  EXPECT_FALSE(fRouter.HelpKeyword(QStringLiteral("Contact Display")));
  EXPECT_EQ(told.size(), 1);
  bool callHelp = true;
  EXPECT_FALSE(fRouter.HelpCommand(THTMLhelpRouter::HELP_CONTENTS, QString(), callHelp));
  EXPECT_EQ(told.size(), 2);
  // The installed handler holds a reference to the local list, so it has to go before that list is
  // destroyed.
  TWinUtils::SetMessageHandler({});
}

TEST_F(HelpRouterTest, OneRouterPerProgram)
{
  EXPECT_EQ(THTMLhelpRouter::Instance(), &fRouter);
  EXPECT_THROW(THTMLhelpRouter second(&fViewer), std::logic_error);
  EXPECT_EQ(THTMLhelpRouter::Version().toStdString(), "2.05");
}

namespace {

// Returns void because ASSERT_TRUE needs that; a failure leaves this helper, not its caller.
void writeFile(const QString &aPath, const QByteArray &aText)
{
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aText);
}

} // namespace

// A help folder as delivered: the contents page doubles as the keyword
// index, one link per keyword.
class HelpKeywordTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    fTopics = fDir.filePath("qv");
    ASSERT_TRUE(QDir().mkpath(fTopics));
    // The links vary on purpose: upper-case tag with single quotes, fragment, nested markup,
    // percent-encoded blanks, an entity, and a target outside the folder that must not be
    // followed.
    writeFile(fTopics + "/index.htm",
              "<html><body><h1>Contents</h1><ul>\n"
              "<li><a href=\"Phone_Numbers.htm\">Phone numbers</a></li>\n"
              "<li><A HREF='Email_Import.htm#outlook'>E-mail <b>import</b></A></li>\n"
              "<li><a class=\"k\" href=\"Groups%20and%20Lists.htm\">Call lists</a></li>\n"
              "<li><a href=\"../../etc/passwd\">Escape</a></li>\n"
              "<li><a href=\"Merge.htm\">Document &amp; merge</a></li>\n"
              "</ul></body></html>\n");
    // The last three pages have no link in the index, so they can be found only by file name.
    for (const char *page : {"Phone_Numbers.htm", "Email_Import.htm", "Groups and Lists.htm", "Merge.htm",
                             "Outlook_Manual_Email_Import.htm", "Quick_Add.htm", "Quick_Add_Options.htm"})
      writeFile(fTopics + "/" + page, "<html><body>topic</body></html>");
    fRouter.SetHelpfile(fDir.filePath("qv.chm"));
  }

  QString page(const char *aName) const { return fTopics + "/" + QString::fromUtf8(aName); }

  QTemporaryDir fDir;
  QString fTopics;
  FakeViewer fViewer;
  THTMLhelpRouter fRouter{&fViewer};
};

TEST_F(HelpKeywordTest, KeywordsOpenTheTopicTheyNameAndTheContentsOnlyWhenNoneDoes)
{
  using Lookup = bool (THTMLhelpRouter::*)(const QString &);
  // Case and surplus blanks do not count, so "  PHONE   Numbers " finds "Phone numbers". A
  // semicolon separates alternatives: "unknown" finds nothing, then "Phone numbers" does.
  const struct
  {
    const char *Keyword;
    const char *Page;
  } cases[] = {
      {"Phone numbers", "Phone_Numbers.htm"},
      {"  PHONE   Numbers ", "Phone_Numbers.htm"},
      {"e-mail import", "Email_Import.htm#outlook"},
      {"Call lists", "Groups and Lists.htm"},
      {"document & merge", "Merge.htm"},
      {"unknown;Phone numbers", "Phone_Numbers.htm"},
      // No index entry: the page the keyword names.
      {"Outlook Manual Email Import", "Outlook_Manual_Email_Import.htm"},
      {"quick_add", "Quick_Add.htm"},
      // Nothing named: the contents.
      {"Quick", "index.htm"},
      {"nothing of the kind", "index.htm"},
      {"Escape", "index.htm"},
      {"../../etc/passwd", "index.htm"},
      {"", "index.htm"},
  };
  for (Lookup lookup : {&THTMLhelpRouter::HelpKeyword, &THTMLhelpRouter::HelpKLink, &THTMLhelpRouter::HelpALink})
    for (const auto &c : cases) {
      SCOPED_TRACE(c.Keyword);
      fViewer.Pages.clear();
      EXPECT_TRUE((fRouter.*lookup)(QString::fromUtf8(c.Keyword)));
      // The lookup also returns true when it falls back to the contents, so only the recorded page
      // tells the two outcomes apart.
      EXPECT_EQ(fViewer.Pages, QStringList{page(c.Page)});
    }
}

TEST_F(HelpKeywordTest, WithoutHtmlPagesKeywordLookupsFail)
{
  fRouter.SetHelpType(htWinhelp);
  EXPECT_FALSE(fRouter.HelpKLink("Phone numbers"));
  EXPECT_FALSE(fRouter.HelpALink("Phone numbers"));
  // With this help type there is no fallback to the contents either.
  EXPECT_TRUE(fViewer.Pages.isEmpty());
}

TEST_F(HelpKeywordTest, TheIndexSearchOfTheUtilitiesFindsPartialKeywords)
{
  // The last argument permits partial matches. "Quick" begins two file names and yields
  // Quick_Add.htm; "Quick add o" fits only the longer one.
  EXPECT_EQ(THTMLhelpRouter::TopicForKeyword(page("index.htm"), "Quick", true), QString("Quick_Add.htm"));
  EXPECT_EQ(THTMLhelpRouter::TopicForKeyword(page("index.htm"), "Quick add o", true),
            QString("Quick_Add_Options.htm"));
  EXPECT_EQ(THTMLhelpRouter::TopicForKeyword(page("index.htm"), "phone", true), QString("Phone_Numbers.htm"));
  EXPECT_EQ(THTMLhelpRouter::TopicForKeyword(page("index.htm"), "phone", false), QString());
  EXPECT_EQ(THTMLhelpRouter::TopicForKeyword(page("index.htm"), "zzz", true), QString());
  // The part after # must become the URL's fragment, or it would be taken as part of the file
  // name.
  const QUrl url = THTMLhelpRouter::PageUrl(page("Email_Import.htm#outlook"));
  EXPECT_EQ(url.toLocalFile(), page("Email_Import.htm"));
  EXPECT_EQ(url.fragment(), QString("outlook"));
}
