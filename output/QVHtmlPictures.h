#pragma once

#include <QString>

class QRegularExpression;
class QTextDocument;

// A document's HTML with every picture it shows carried inside as a
// "data:" address (PNG), so that the text alone keeps its pictures: the
// editor's own format, the e-mail templates and the mass mailer's HTML.
QString QVHtmlWithPictures(const QTextDocument &aDocument);
// Sets such HTML into a document; its pictures become the document's own
// resources again.
void QVSetHtmlWithPictures(QTextDocument &aDocument, const QString &aHtml);
// The attribute that carries one such picture: the match's first group is
// its type ("image/png"), the second its bytes in Base64.
const QRegularExpression &QVInlinePicture();
