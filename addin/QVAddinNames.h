#pragma once

#include <QString>

// Every settings key, value and bus name the add-in uses, once. Stored
// settings and the main program rely on these exact texts.

namespace QVAddinKey {
// The add-in's announcement, below the Addins key of the mail client.
inline const QString Addins = QStringLiteral("\\Software\\Microsoft\\Office\\Outlook\\Addins");
// Where the main program's mail bridge finds the mail user.
inline const QString OL = QStringLiteral("\\Software\\Vezmund\\Quorvane2007\\OL");
inline const QString OptionsEmail = QStringLiteral("\\Software\\Vezmund\\Quorvane2007\\Options\\Email");
inline const QString OptionsGeneral = QStringLiteral("\\Software\\Vezmund\\Quorvane2007\\Options\\General");
// The add-in's contact-sync settings: one set, not one per database.
inline const QString ContactSyncForm =
    QStringLiteral("\\Software\\Vezmund\\Quorvane\\Options\\Forms\\frmOLContactSync");
} // namespace QVAddinKey

namespace QVAddinValue {
inline const QString Description = QStringLiteral("Description");
inline const QString FriendlyName = QStringLiteral("FriendlyName");
inline const QString LoadBehavior = QStringLiteral("LoadBehavior");
inline const QString OLName = QStringLiteral("OLName");
inline const QString OLEmail = QStringLiteral("OLEmail");
inline const QString OLEmailImport = QStringLiteral("OL Email Import");
inline const QString OLHandleImport = QStringLiteral("OL Handle Import");
inline const QString OLAddContacts = QStringLiteral("OL Add Contacts");
inline const QString OLAddOpportunities = QStringLiteral("OL Add Opportunities");
inline const QString OLPromptCreation = QStringLiteral("OL Prompt Creation");
} // namespace QVAddinValue

namespace QVAddinBus {
// The add-in's class name; its bus name keeps one add-in per user.
inline const QString ProgID = QStringLiteral("qvbridge.qvAddIn");
// The main program's automation service.
inline const QString ZEBService = QStringLiteral("Quorvane.ZEB");
inline const QString ZEBPath = QStringLiteral("/ZEB");
inline const QString ZEBInterface = QStringLiteral("Quorvane.IZEB");
} // namespace QVAddinBus
