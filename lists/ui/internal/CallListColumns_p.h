#pragma once

// The call list window's columns, as its files address them.
namespace {

enum TColumn { colPicture = 0, colName = 1, colCompany = 2, colPhone = 3, colResult = 4 };

} // namespace
