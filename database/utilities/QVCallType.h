#pragma once

// Whether a call is placed or received; the contact lists open the call
// form with it and the form stores it as the history type.
enum TPRCallType
{
  prctPlace = 0,
  prctReceive = 1,
};
