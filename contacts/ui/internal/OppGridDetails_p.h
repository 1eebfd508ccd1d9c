#pragma once

// The rows of the opportunity grid's details section: the widget tree
// builds them, the extended view fills them.
namespace {

// Rows of the details grid and the fields they show ("" for none).
struct TDetailRow
{
  const char *Caption;
  const char *Field;
  bool MetaField;
};
const TDetailRow kDetails[] = {{"Created Date", "OO_CREATED_DATE", false},
                               {"Amount Discussed", "OO_DOLLAR_DISCUSSED", true},
                               {"Amount Closed", "OO_DOLLAR_CLOSED", true},
                               {"Status Changed", "OO_STATUS_CHANGED", true},
                               {"Est Completion Date", "OO_EST_DATE", true},
                               {"Submitted By", "OO_SUBMITTED_BY", false},
                               {"Modified Date", "OO_MODIFIED_DATE", false},
                               {"Assigned To", "", false}};

} // namespace
