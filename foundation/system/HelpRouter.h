#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// Which help engine answers: HTML topic pages (htHTMLhelp), the old
// engine (htWinhelp, which does not exist here, so it answers nothing), or
// HTML whenever a page viewer is there (htAuto).
enum THelpType { htAuto = 0, htWinhelp = 1, htHTMLhelp = 2 };
enum TShowType { stDefault = 0, stMain = 1, stPopup = 2 };

// Shows help pages: a topic page of the help folder, and short text
// pop-ups. The program supplies it; tests use a fake.
class THelpViewer
{
public:
  virtual ~THelpViewer() = default;
  virtual bool OpenPage(const QString &aPath) = 0;
  virtual bool ShowPopup(int aX, int aY, const QString &aText) = 0;
};

// Opens pages with the desktop's browser; no pop-ups.
class TDesktopHelpViewer : public THelpViewer
{
public:
  bool OpenPage(const QString &aPath) override;
  bool ShowPopup(int aX, int aY, const QString &aText) override;
};

// Routes the programs' help requests to HTML topic pages. A help file
// "name.chm" stands for the folder "name" beside it, holding one page per
// topic, "index.htm" as table of contents and keyword index, and a page
// "<context number>.htm" per help context.
class THTMLhelpRouter
{
public:
  // Help commands the programs send (their old numbers).
  enum Command
  {
    HELP_CONTEXT = 1,
    HELP_QUIT = 2,
    HELP_CONTENTS = 3,
    HELP_CONTEXTPOPUP = 8,
    HELP_FINDER = 11,
    HELP_SETPOPUP_POS = 13,
    HELP_KEY = 257,
    HELP_COMMAND = 258,
  };
  using THelpEvent = std::function<bool(int aCommand, const QString &aData, bool &aCallHelp)>;

  // A second router raises std::logic_error ("Multiple instances of
  // THTMLhelpRouter are not allowed"). Without a viewer the desktop's is
  // used.
  explicit THTMLhelpRouter(THelpViewer *aViewer = nullptr);
  ~THTMLhelpRouter();
  THTMLhelpRouter(const THTMLhelpRouter &) = delete;
  THTMLhelpRouter &operator=(const THTMLhelpRouter &) = delete;
  static THTMLhelpRouter *Instance();

  THelpType HelpType() const { return fHelpType; }
  void SetHelpType(THelpType aValue) { fHelpType = aValue; }
  TShowType ShowType() const { return fShowType; }
  void SetShowType(TShowType aValue) { fShowType = aValue; }
  const QString &Helpfile() const { return fHelpfile; }
  void SetHelpfile(const QString &aValue) { fHelpfile = aValue; }
  bool ValidateID() const { return fValidateID; }
  void SetValidateID(bool aValue) { fValidateID = aValue; }
  static QString Version() { return QStringLiteral("2.05"); }
  // Asked first with every routed command; clearing aCallHelp ends there.
  THelpEvent OnHelp;

  bool HTMLhelpInstalled() const;
  bool HelpContent();
  bool HelpKeyword(const QString &aKeyword);
  bool HelpJump(const QString &aHfile, const QString &aTopicId);
  bool HelpKLink(const QString &aKeyword);
  bool HelpALink(const QString &aKeyword);
  bool HelpPopup(int aX, int aY, const QString &aText);
  // The routed help handler.
  bool HelpCommand(int aCommand, const QString &aData, bool &aCallHelp);

  // The application's help file: "<program name>.chm" in the help folder
  // of the installation.
  static QString ApplicationHelpFile();
  // The folder of topic pages that stands for a help file.
  static QString TopicFolder(const QString &aHelpFile);
  // A topic name made fit for a file name.
  static QString CleanTopicName(const QString &aTopic);
  // The topic page a keyword names, relative to the folder of aIndexPage
  // (the contents page, which is also the keyword index): the target of the
  // index link whose text is the keyword, else the page whose name is the
  // keyword made fit for a file name. aPartial also takes a link text or
  // page name that begins with the keyword. Several keywords may be given,
  // separated by ";": the first that names a topic wins. Empty when none
  // does; a link that would leave the folder names nothing.
  static QString TopicForKeyword(const QString &aIndexPage, const QString &aKeyword, bool aPartial = false);
  // The address of a page path that may end in "#" and an anchor.
  static QUrl PageUrl(const QString &aPath);

private:
  bool usable() const;
  QString helpFile() const;
  // Opens a page of a help folder; when it cannot be shown and aTell is
  // set, the user is told why (through TWinUtils::ShowMessage).
  bool open(const QString &aFolder, const QString &aPage, bool aTell = true);
  void tellNotShown(const QString &aFolder, const QString &aPage);
  bool openKeyword(const QString &aKeyword);

  THelpViewer *fViewer;
  std::unique_ptr<THelpViewer> fOwnViewer;
  THelpType fHelpType = htAuto;
  TShowType fShowType = stDefault;
  QString fHelpfile;
  bool fValidateID = false;
};

// The help topic of the current wizard page, read by its help button.
QString &WizardHelpTopic();
