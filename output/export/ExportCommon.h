#pragma once

// What an export writes, as kept in a template's "File Type".
enum TExportType { etCSV = 0, etAccess = 1, etXML = 2 };

// What the export wizard exports.
enum TExportMode { emContacts = 0, emOpps = 1, emHistory = 2 };
