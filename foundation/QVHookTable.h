#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// A table of hooks is a struct of std::function members alone, which the
// program fills. QVUnsetHookNames lists those of its members left empty, for
// the programs' check that every hook is set. The list of members is kept
// beside the table; the size check makes a member added to the table but
// left out of its list a compile error rather than a hook nobody checks.
template <class TTable, class... THook>
QStringList QVUnsetHookNames(const TTable &aTable, std::pair<const char *, THook TTable::*>... aHooks)
{
  static_assert(sizeof(TTable) == sizeof...(THook) * sizeof(std::function<void()>),
                "every hook of the table must be named in its list");
  QStringList names;
  ((bool(aTable.*(aHooks.second)) ? void() : void(names << QString::fromLatin1(aHooks.first))), ...);
  return names;
}

// One entry of a hook list: the member's name and the member.
#define QV_HOOK(TTable, aMember) std::pair<const char *, decltype(&TTable::aMember)>(#aMember, &TTable::aMember)
