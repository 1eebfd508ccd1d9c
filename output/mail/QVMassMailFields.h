#pragma once

#include <QString>
#include <QStringList>

class TQVContactData;
class TQVDBDataFiller;

// The merge codes a mass-mail run knows and the value of one code for one
// contact (a person or an organization, loaded with its phones, addresses,
// company and properties).
QStringList QVMassMailFieldCodes(TQVDBDataFiller *aFiller);
QString QVMassMailFieldValue(TQVDBDataFiller *aFiller, TQVContactData *aContact, const QString &aCode);
