#pragma once

#include <functional>

class QDialog;
class QDialogButtonBox;

// "&Save" (the default button, running aSave, which decides whether the
// dialog closes) and "&Cancel" (closing without a result).
QDialogButtonBox *MakeSaveCancelButtons(QDialog *aDialog, std::function<void()> aSave);
