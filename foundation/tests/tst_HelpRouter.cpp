#include "HelpRouter.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class FakeViewer : public THelpViewer
{
public:
  bool OpenPage(const QString &aPath) override
  {
    Pages << aPath;
    return true;
  }
  bool ShowPopup(int, int, const QString &aText) override
  {
    Popups << aText;
    return true;
  }
  QStringList Pages;
  QStringList Popups;
};

} // namespace

class HelpRouterTest : public ::testing::Test
{
protected:
  void SetUp() override { fRouter.SetHelpfile(QStringLiteral("/opt/qv/help/qv.chm")); }
  FakeViewer fViewer;
  THTMLhelpRouter fRouter{&fViewer};
};

TEST_F(HelpRouterTest, JumpOpensTheTopicPageOfTheHelpFolder)
{
  EXPECT_TRUE(fRouter.HelpJump(QString(), QStringLiteral("Outlook_Manual_Email_Import.htm")));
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
  EXPECT_EQ(THTMLhelpRouter::CleanTopicName(QStringLiteral("a.b%c \"d,e/f:g?h\\i|j&k*l<m>n[o]p\u00C4\u00F6\u00FC\u00DF"))
                .toStdString(),
            "a_b_c_defghij+k+l~m~n(o)paous");
}

TEST_F(HelpRouterTest, TopicsNeverLeaveTheHelpFolder)
{
  EXPECT_FALSE(fRouter.HelpJump(QString(), QStringLiteral("../../etc/passwd.htm")));
  EXPECT_TRUE(fViewer.Pages.isEmpty());
}

TEST_F(HelpRouterTest, RoutedCommands)
{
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
  EXPECT_EQ(fViewer.Popups, QStringList{QStringLiteral("tip")});
}

TEST_F(HelpRouterTest, OneRouterPerProgram)
{
  EXPECT_EQ(THTMLhelpRouter::Instance(), &fRouter);
  EXPECT_THROW(THTMLhelpRouter second(&fViewer), std::logic_error);
  EXPECT_EQ(THTMLhelpRouter::Version().toStdString(), "2.05");
}
