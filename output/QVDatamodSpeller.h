#pragma once

#include "QVHunspell.h"

#include <memory>

// The data module's checker with the dictionary the user chose in the
// options, loaded on first use, plus the words ignored while one text is
// edited; nullptr while no database is open or no dictionary loads.
std::unique_ptr<IQVSpeller> QVDatamodSpeller();
