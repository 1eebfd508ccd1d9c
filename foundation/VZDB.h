#pragma once

#include <cstdint>
#include <initializer_list>

// The database engine kind of a connection. Every text that differs by
// engine is chosen by this value; the numbers are stored in settings.
enum TADOProviderType : std::uint8_t {
  ptOracle = 0,
  ptMSSQL = 1,
  ptDb2 = 2,
  ptSybase = 3,
  ptPervasive = 4,
  ptJET = 5,
  ptPostgreSQL = 6,
  ptUnknownProvider = 7,
  ptMySQL = 8,
  ptACE = 9,
  ptSQLite = 10,
};

constexpr int QVProviderTypeCount = 11;

class TADOProviderTypeSet
{
public:
  constexpr TADOProviderTypeSet() = default;
  constexpr TADOProviderTypeSet(std::initializer_list<TADOProviderType> aTypes)
  {
    for (auto t : aTypes)
      fBits |= bit(t);
  }
  constexpr bool Contains(TADOProviderType aType) const { return (fBits & bit(aType)) != 0; }
  constexpr void Include(TADOProviderType aType) { fBits |= bit(aType); }
  constexpr void Exclude(TADOProviderType aType) { fBits &= ~bit(aType); }
  constexpr bool IsEmpty() const { return fBits == 0; }
  constexpr bool operator==(const TADOProviderTypeSet &) const = default;

private:
  static constexpr std::uint32_t bit(TADOProviderType aType) { return 1u << static_cast<unsigned>(aType); }
  std::uint32_t fBits = 0;
};
