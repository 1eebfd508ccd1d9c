#pragma once

#include "QVDBAccess.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TQVRootAccess;
class TQVRootER;
class TQVLDAPCon;

// The areas whose root rights the data filler applies to what it loads.
enum class TQVRightsArea { Contacts, Groups, Properties, History, Events, GenFeatures };

// What the data filler needs of the rights model and the directory. Both
// live in the database layer, above this one; that layer implements this
// interface and hands an object of it to every filler it makes (directly
// or through the factory below). A filler without one treats its database
// as unsecured: full item rights, no directory keys.
class IQVFillerRights
{
public:
  virtual ~IQVFillerRights() = default;

  // The current user's key in QV_LDAP and the keys of the user's directory
  // groups, their rows made when missing.
  virtual void GetCurrentUserLDKeys(TQVADOConnection *aADOCon, TQVLDAPCon *aLDAPCon, QString &acuLDKey,
                                    QStringList &acuGroupLDKeys) = 0;
  // A directory connection of the rights object's own, for a filler that was
  // given none; nullptr when it cannot make one. Owned by the rights object.
  virtual TQVLDAPCon *MakeLDAPCon() = 0;
  // The bound user's distinguished name.
  virtual QString LDAPDN(TQVLDAPCon *aLDAPCon) = 0;

  // Root rights per area and the user's effective root rights, made on first
  // call and kept by the rights object. aCULDKeys is the user's key list
  // without the root key.
  virtual TQVRootAccess *RootAccess(TQVADOConnection *aADOCon) = 0;
  virtual TQVRootER *RootER(TQVADOConnection *aADOCon, const QString &aCULDKeys) = 0;
  // The user's effective root rights of one area (RootER made when needed).
  virtual int AreaRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, TQVRightsArea aArea) = 0;
  // The user's rights (four low bits) on one row of an area table.
  virtual int ItemRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, const QString &aItemTable,
                         int aItemKey, const QString &acuLDKey, const QStringList &acuGroupLDKeys) = 0;
  // Re-reads the root and effective root rights.
  virtual void Refresh() = 0;

  // Tells the user something (a refused action).
  virtual void ShowMessage(const QString &aText) = 0;
};

// The rights every new filler gets; the database layer installs it once.
using TQVFillerRightsFactory = std::function<std::unique_ptr<IQVFillerRights>()>;
void QVSetFillerRightsFactory(TQVFillerRightsFactory aFactory);
std::unique_ptr<IQVFillerRights> QVMakeFillerRights();

// Makes records ask their data filler for their rights (which asks its
// rights object); the program calls it once at start.
void QVUseFillerItemRights();
