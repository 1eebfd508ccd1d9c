#pragma once

#include <QString>
#include <QStringView>

// CR LF, a lone CR and a lone LF are each one line break, whichever program
// wrote the text (the contact window, a spreadsheet import, a mail client);
// each is written as aBreak, the break the target format wants.
inline QString QVWithLineBreaks(const QString &aText, QStringView aBreak)
{
  if (!aText.contains(QLatin1Char('\r')) && !aText.contains(QLatin1Char('\n')))
    return aText;
  QString out;
  out.reserve(aText.size() + aText.size() / 8);
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar c = aText.at(i);
    if (c == QLatin1Char('\r')) {
      if (i + 1 < aText.size() && aText.at(i + 1) == QLatin1Char('\n'))
        ++i;
      out += aBreak;
    } else if (c == QLatin1Char('\n')) {
      out += aBreak;
    } else {
      out += c;
    }
  }
  return out;
}
