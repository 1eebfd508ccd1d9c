#pragma once

// The kind of a contact; QV_NAME.NA_CONTYPE holds 1, 2 or 3.
enum TQVContactType : int {
  ctUnknownConType = 0,
  ctPerson = 1,
  ctCompany = 2,
  ctProject = 3,
  ctOpportunity = 4,
};

// A record that is a contact of some kind; the contact classes implement it
// so that the lists they own can ask what they belong to.
class TQVContactKind
{
public:
  virtual ~TQVContactKind() = default;
  virtual TQVContactType ConType() const = 0;
};
