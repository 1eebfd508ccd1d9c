/*
 * Turns help requests into HTML pages of a help folder and hands them to a viewer, either the
 * caller's or a desktop browser one made here. A routed command goes to the OnHelp handler first;
 * then the help file is mapped to a folder, the data to a page name, and the page is checked and
 * opened. Direct jumps and keyword links skip the handler. Keywords are looked up in the links of
 * the contents page, then among the page file names. One router may exist at a time, reachable
 * through a global pointer.
 */
#include "HelpRouter.h"

#include "WinUtils.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <stdexcept>
#include <vector>

namespace {

THTMLhelpRouter *gInstance = nullptr;

const QString kContentsPage = QStringLiteral("index.htm");

// A page name that stays inside its help folder.
bool staysInFolder(const QString &aPage)
{
  // The anchor is cut off first, so "#top" alone counts as empty and is refused. Any ".." is
  // refused, even inside a name such as "a..b.htm".
  const QString path = aPage.section(QLatin1Char('#'), 0, 0);
  return !path.isEmpty() && !path.contains(QLatin1String("..")) && !QDir::isAbsolutePath(path);
}

// Blanks collapsed and case folded, so that keywords compare as a reader
// of the index would.
QString keyText(const QString &aText)
{
  return aText.simplified().toCaseFolded();
}

bool matches(const QString &aCandidate, const QString &aKey, bool aPartial)
{
  return aPartial ? aCandidate.startsWith(aKey) : aCandidate == aKey;
}

struct TIndexLink
{
  QString Text; // as keyText
  QString Target;
};

// The links of the contents page: their text (tags dropped, the common
// entities read) and their target.
std::vector<TIndexLink> indexLinks(const QString &aIndexPage)
{
  std::vector<TIndexLink> links;
  QFile f(aIndexPage);
  if (!f.open(QIODevice::ReadOnly))
    return links;
  const QString html = QString::fromUtf8(f.readAll());
  // One of the first three groups holds the target, depending on whether it stands in double
  // quotes, single quotes or none; the fourth holds the link text, which may run over several
  // lines.
  static const QRegularExpression anchor(
      QStringLiteral("<a\\s[^>]*?href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))[^>]*>(.*?)</a\\s*>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  auto it = anchor.globalMatch(html);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    QString target = m.captured(1) + m.captured(2) + m.captured(3);
    // Decoded before staysInFolder sees it, so "%2e%2e/x.htm" is judged as "../x.htm".
    target = QUrl::fromPercentEncoding(target.toUtf8());
    // Tags go before entities are read; otherwise a written "&lt;b&gt;" would turn into a tag and
    // be lost.
    QString text = m.captured(4).remove(tag);
    // "&amp;" is read last, so that "&amp;lt;" ends as the text "&lt;" and not as "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    links.push_back({keyText(text), target});
  }
  return links;
}

} // namespace

QUrl THTMLhelpRouter::PageUrl(const QString &aPath)
{
  // The anchor is split off because fromLocalFile would take "#" as part of the file name:
  // "/h/a.htm#b" becomes the file "/h/a.htm" with the fragment "b".
  QUrl url = QUrl::fromLocalFile(aPath.section(QLatin1Char('#'), 0, 0));
  const qsizetype hash = aPath.indexOf(QLatin1Char('#'));
  if (hash >= 0)
    url.setFragment(aPath.mid(hash + 1));
  return url;
}

bool TDesktopHelpViewer::OpenPage(const QString &aPath)
{
  if (!QFileInfo::exists(aPath.section(QLatin1Char('#'), 0, 0)))
    return false;
  return QDesktopServices::openUrl(THTMLhelpRouter::PageUrl(aPath));
}

bool TDesktopHelpViewer::ShowPopup(int, int, const QString &)
{
  return false;
}

THTMLhelpRouter::THTMLhelpRouter(THelpViewer *aViewer) : fViewer(aViewer)
{
  // Checked before anything is registered; a throw here runs no destructor, so the first router
  // stays the instance.
  if (gInstance)
    throw std::logic_error("Multiple instances of THTMLhelpRouter are not allowed");
  // A viewer passed in is not owned and must outlive its use by the router.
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

// A program "/opt/bin/app" gets "/opt/share/quorvane/help/app.chm", as cleanPath resolves the
// "..". Without an application object the name is "qv" and the path starts at the current folder.
// Whether the file exists is not checked.
QString THTMLhelpRouter::ApplicationHelpFile()
{
  const QString name = QCoreApplication::instance()
                           ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                           : QStringLiteral("qv");
  const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir::cleanPath(dir + QStringLiteral("/../share/quorvane/help/") + name + QStringLiteral(".chm"));
}

QString THTMLhelpRouter::helpFile() const
{
  return fHelpfile.isEmpty() ? ApplicationHelpFile() : fHelpfile;
}

QString THTMLhelpRouter::TopicFolder(const QString &aHelpFile)
{
  const QFileInfo fi(aHelpFile);
  return QDir(fi.path()).filePath(fi.completeBaseName());
}

// Works character by character: "What's new? [v1.2]" becomes "What's_new_(v1_2)". Dots change too,
// so an extension must be added afterwards.
QString THTMLhelpRouter::CleanTopicName(const QString &aTopic)
{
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

QString THTMLhelpRouter::TopicForKeyword(const QString &aIndexPage, const QString &aKeyword, bool aPartial)
{
  const QDir folder = QFileInfo(aIndexPage).absoluteDir();
  const std::vector<TIndexLink> links = indexLinks(aIndexPage);
  const QStringList pages =
      folder.entryList({QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files, QDir::Name);
  // The order of the keywords outranks the kind of match: with aPartial, a beginning found for the
  // first keyword wins over a whole match for the second.
  for (const QString &keyword : aKeyword.split(QLatin1Char(';'))) {
    const QString key = keyText(keyword);
    if (key.isEmpty())
      continue;
    // Blanks are collapsed before cleaning, so a run of them gives one underscore: "Print   setup"
    // is compared as "print_setup".
    const QString pageKey = keyText(CleanTopicName(keyword.simplified()));
    // Whole matches before beginnings, index entries before page names.
    for (const bool partial : {false, true}) {
      if (partial && !aPartial)
        break;
      for (const TIndexLink &link : links)
        if (matches(link.Text, key, partial) && staysInFolder(link.Target))
          return link.Target;
      for (const QString &page : pages)
        if (matches(keyText(QFileInfo(page).completeBaseName()), pageKey, partial))
          return page;
    }
  }
  return {};
}

bool THTMLhelpRouter::open(const QString &aFolder, const QString &aPage, bool aTell)
{
  // A topic never leaves its help folder.
  const bool opened = staysInFolder(aPage) && fViewer->OpenPage(aFolder + QLatin1Char('/') + aPage);
  if (!opened && aTell)
    tellNotShown(aFolder, aPage);
  return opened;
}

void THTMLhelpRouter::tellNotShown(const QString &aFolder, const QString &aPage)
{
  // A help key that does nothing leaves the user guessing: say which page
  // was wanted and what stood in the way.
  const QString page = aPage.section(QLatin1Char('#'), 0, 0);
  const QString path = QDir(aFolder).filePath(page);
  // The page is tested again to pick the message. The two-argument arg fills both places in one
  // pass, so a "%2" in a page name stays as it is.
  if (staysInFolder(page) && QFileInfo::exists(path))
    TWinUtils::ShowMessage(
        QStringLiteral("The help page \"%1\" could not be shown: no web browser could be started for it.\n"
                       "Set a default web browser for your desktop, or open the file \"%2\" with one.")
            .arg(page, QDir::toNativeSeparators(path)));
  else
    TWinUtils::ShowMessage(
        QStringLiteral("The help page \"%1\" was not found in the folder \"%2\".\n"
                       "The help pages of this program may not be installed.")
            .arg(page, QDir::toNativeSeparators(aFolder)));
}

bool THTMLhelpRouter::openKeyword(const QString &aKeyword)
{
  const QString folder = TopicFolder(helpFile());
  const QString topic = TopicForKeyword(folder + QLatin1Char('/') + kContentsPage, aKeyword);
  // When the keyword's page fails, the contents page is the last try and
  // the one the user hears about.
  return (!topic.isEmpty() && open(folder, topic, false)) || open(folder, kContentsPage);
}

// The caller must pass aCallHelp as true, or an OnHelp handler's answer is final even if it leaves
// the flag alone. While the flag stays true, the handler's result is dropped. On return the flag
// is false, whether or not a page was shown.
bool THTMLhelpRouter::HelpCommand(int aCommand, const QString &aData, bool &aCallHelp)
{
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
      result = open(folder, kContentsPage);
      break;
    case HELP_KEY:
      result = openKeyword(aData);
      break;
    default:
      result = false;
    }
  }
  if (!result && fHelpType != htHTMLhelp) {
    // No old help engine exists here; only the requests it would have
    // counted as done are.
    int command = aCommand;
    if (fShowType == stMain && command == HELP_CONTEXTPOPUP)
      command = HELP_CONTEXT;
    // With stMain, HELP_SETPOPUP_POS turns into 0 and so reports success although nothing is
    // shown.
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

// Goes through HelpCommand and so asks OnHelp first, unlike HelpKLink. Only the first 511
// characters are passed on.
bool THTMLhelpRouter::HelpKeyword(const QString &aKeyword)
{
  bool callHelp = true;
  return HelpCommand(HELP_KEY, aKeyword.left(511), callHelp);
}

// An empty file means the current help file, an empty topic its contents page. OnHelp is not
// asked.
bool THTMLhelpRouter::HelpJump(const QString &aHfile, const QString &aTopicId)
{
  if (!usable())
    return false;
  const QString file = aHfile.isEmpty() ? helpFile() : aHfile;
  const QString folder = TopicFolder(file);
  QString topic = aTopicId;
  if (!topic.isEmpty()) {
    // Three letters of the suffix are enough, so "a.html" and "a.htm#top" are kept as they are,
    // while "Print.setup" becomes "Print.setup.htm", or "Print_setup.htm" with fValidateID set.
    const QString ext = QFileInfo(topic).suffix().toLower().left(3);
    if (QStringLiteral(".") + ext != QLatin1String(".htm")) {
      if (fValidateID)
        topic = CleanTopicName(topic);
      topic += QStringLiteral(".htm");
    }
  }
  return open(folder, topic.isEmpty() ? kContentsPage : topic);
}

bool THTMLhelpRouter::HelpKLink(const QString &aKeyword)
{
  return usable() && openKeyword(aKeyword);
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

// One text for the whole program, empty at first; callers read and set it through the reference.
QString &WizardHelpTopic()
{
  static QString topic;
  return topic;
}
