/*
 * Turns help requests into pages opened from a folder of HTML files that stands beside the
 * configured help file. Commands go through HelpCommand, where the OnHelp hook may answer first;
 * jumps and popups go straight to the viewer. Page requests end in open(), which hands a path to
 * fViewer, either the caller's viewer or a desktop one made here. One router may exist at a time,
 * and Instance() gives null before it is built and after it is destroyed.
 */
#include "HelpRouter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

namespace {

THTMLhelpRouter *gInstance = nullptr;

} // namespace

bool TDesktopHelpViewer::OpenPage(const QString &aPath)
{
  // Only the part before '#' is looked up on disk, since an anchor is not part of the file name.
  if (!QFileInfo::exists(aPath.section(QLatin1Char('#'), 0, 0)))
    return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(aPath));
}

bool TDesktopHelpViewer::ShowPopup(int, int, const QString &)
{
  return false;
}

THTMLhelpRouter::THTMLhelpRouter(THelpViewer *aViewer) : fViewer(aViewer)
{
  // Throwing here leaves gInstance on the first router, because the destructor does not run for an
  // object whose constructor failed.
  if (gInstance)
    throw std::logic_error("Multiple instances of THTMLhelpRouter are not allowed");
  // A viewer passed in is borrowed and must outlive the router; only the fallback is owned.
  if (!fViewer) {
    fOwnViewer = std::make_unique<TDesktopHelpViewer>();
    fViewer = fOwnViewer.get();
  }
  gInstance = this;
}

THTMLhelpRouter::~THTMLhelpRouter()
{
  if (gInstance == this)
    gInstance = nullptr;
}

THTMLhelpRouter *THTMLhelpRouter::Instance()
{
  return gInstance;
}

bool THTMLhelpRouter::HTMLhelpInstalled() const
{
  return fViewer != nullptr;
}

bool THTMLhelpRouter::usable() const
{
  return fHelpType != htWinhelp && HTMLhelpInstalled();
}

QString THTMLhelpRouter::ApplicationHelpFile()
{
  const QString name = QCoreApplication::instance()
                           ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                           : QStringLiteral("qv");
  const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  // A program /opt/qv/bin/app gives /opt/qv/share/quorvane/help/app.chm, cleanPath having folded
  // the "..".
  return QDir::cleanPath(dir + QStringLiteral("/../share/quorvane/help/") + name + QStringLiteral(".chm"));
}

QString THTMLhelpRouter::helpFile() const
{
  return fHelpfile.isEmpty() ? ApplicationHelpFile() : fHelpfile;
}

QString THTMLhelpRouter::TopicFolder(const QString &aHelpFile)
{
  const QFileInfo fi(aHelpFile);
  // /help/my.app.chm gives /help/my.app: only the last suffix is dropped.
  return QDir(fi.path()).filePath(fi.completeBaseName());
}

QString THTMLhelpRouter::CleanTopicName(const QString &aTopic)
{
  // Works one character at a time, so "Q&A: Größe 1.5" becomes "Q+A_Grose_1_5". Capital umlauts
  // come out as small letters too.
  QString r;
  for (const QChar c : aTopic) {
    switch (c.unicode()) {
    case ' ': case '%': case '.':
      r += QLatin1Char('_');
      break;
    case '"': case ',': case '/': case ':': case '?': case '\\': case '|': case 191:
      break;
    case '&': case '*':
      r += QLatin1Char('+');
      break;
    case '<': case '>':
      r += QLatin1Char('~');
      break;
    case '[':
      r += QLatin1Char('(');
      break;
    case ']':
      r += QLatin1Char(')');
      break;
    case 196: case 228:
      r += QLatin1Char('a');
      break;
    case 214: case 246:
      r += QLatin1Char('o');
      break;
    case 220: case 252:
      r += QLatin1Char('u');
      break;
    case 223:
      r += QLatin1Char('s');
      break;
    default:
      r += c;
    }
  }
  return r;
}

bool THTMLhelpRouter::open(const QString &aFolder, const QString &aPage)
{
  // A topic never leaves its help folder.
  if (aPage.contains(QLatin1String("..")) || QDir::isAbsolutePath(aPage))
    return false;
  return fViewer->OpenPage(aFolder + QLatin1Char('/') + aPage);
}

bool THTMLhelpRouter::HelpCommand(int aCommand, const QString &aData, bool &aCallHelp)
{
  // The hook's result is final only if it clears aCallHelp; otherwise it is dropped and the
  // command is handled below.
  if (OnHelp) {
    const bool r = OnHelp(aCommand, aData, aCallHelp);
    if (!aCallHelp)
      return r;
  }
  bool result = false;
  if (usable()) {
    const QString folder = TopicFolder(helpFile());
    switch (aCommand) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
      result = open(folder, aData.trimmed() + QStringLiteral(".htm"));
      break;
    case HELP_QUIT:
      result = true; // the browser's pages stay; nothing to close
      break;
    case HELP_CONTENTS:
    case HELP_FINDER:
      result = open(folder, QStringLiteral("index.htm"));
      break;
    case HELP_KEY:
      result = open(folder, QStringLiteral("index.htm"));
      break;
    default:
      result = false;
    }
  }
  if (!result && fHelpType != htHTMLhelp) {
    // No old help engine exists here; only the requests it would have
    // counted as done are.
    int command = aCommand;
    // Under stMain a HELP_SETPOPUP_POS becomes 0 and so counts as done, though no page was opened.
    // With htHTMLhelp this block is skipped and the result stays false.
    if (fShowType == stMain && command == HELP_CONTEXTPOPUP)
      command = HELP_CONTEXT;
    if (fShowType == stMain && command == HELP_SETPOPUP_POS)
      command = 0;
    result = command == 0;
  }
  aCallHelp = false;
  return result;
}

bool THTMLhelpRouter::HelpContent()
{
  bool callHelp = true;
  return HelpCommand(HELP_FINDER, {}, callHelp);
}

bool THTMLhelpRouter::HelpKeyword(const QString &aKeyword)
{
  bool callHelp = true;
  return HelpCommand(HELP_KEY, aKeyword.left(511), callHelp);
}

bool THTMLhelpRouter::HelpJump(const QString &aHfile, const QString &aTopicId)
{
  if (!usable())
    return false;
  const QString file = aHfile.isEmpty() ? helpFile() : aHfile;
  const QString folder = TopicFolder(file);
  QString topic = aTopicId;
  if (!topic.isEmpty()) {
    // Three letters are compared, so "a.html", "a.HTM" and "a.htm#part" are kept as typed, while
    // "v1.5" has the suffix "5" and still gets ".htm".
    const QString ext = QFileInfo(topic).suffix().toLower().left(3);
    if (QStringLiteral(".") + ext != QLatin1String(".htm")) {
      // Cleaning comes before the extension is added, as it would turn that dot into an
      // underscore.
      if (fValidateID)
        topic = CleanTopicName(topic);
      topic += QStringLiteral(".htm");
    }
  }
  return open(folder, topic.isEmpty() ? QStringLiteral("index.htm") : topic);
}

bool THTMLhelpRouter::HelpKLink(const QString &aKeyword)
{
  Q_UNUSED(aKeyword);
  return usable() && open(TopicFolder(helpFile()), QStringLiteral("index.htm"));
}

bool THTMLhelpRouter::HelpALink(const QString &aKeyword)
{
  return HelpKLink(aKeyword);
}

bool THTMLhelpRouter::HelpPopup(int aX, int aY, const QString &aText)
{
  if (fHelpType == htWinhelp || !HTMLhelpInstalled())
    return false;
  return fViewer->ShowPopup(aX, aY, aText);
}

QString &WizardHelpTopic()
{
  // Built on the first call and shared by all callers, who write through the returned reference.
  static QString topic;
  return topic;
}
