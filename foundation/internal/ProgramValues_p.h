#pragma once

#include <QString>

// Program-wide values of the directory login, kept for the whole run.
inline QString DirectoryLoginDN;
inline QString DirectoryLoginPassword;
inline QString LastFoundDN;
inline bool ServerCertificateAccepted = false;
