#pragma once

#include <QIcon>

// The small row pictures of the group and member lists, drawn once.
// Groups: 0 public, 1 private. Contacts, numbered as the contact-type
// images of the other lists: 0 man, 1 woman, 2 company, 6 any other person.
QIcon QVGroupRowImage(int aIndex);
QIcon QVContactRowImage(int aIndex);
