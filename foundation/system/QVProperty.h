#pragma once

// A stored property: a getter of its name, a Set+name setter and the
// f-prefixed field, so code reads like the design that names them.
#define QV_PROPERTY(Type, Name, Default)                                      \
public:                                                                       \
  const Type &Name() const { return f##Name; }                                \
  void Set##Name(const Type &aValue) { f##Name = aValue; }                    \
                                                                              \
private:                                                                      \
  Type f##Name = Default;
