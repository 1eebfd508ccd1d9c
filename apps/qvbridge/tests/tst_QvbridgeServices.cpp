/*
 * Checks that a TQvbridgeServices object fills the data module's windows, the prompter and the
 * filler's rights model while it lives, and that the prompter goes back when it is freed.
 */
#include "Services.h"

#include "QVDBDataFiller.h"
#include "QVDataFillerRights.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVPrompterDlg.h"
#include "QVPrompts.h"

#include <gtest/gtest.h>

TEST(QvbridgeServices, EveryInterfaceTheProgramReachesIsFilled)
{
  {
    // Declared before datamod so that it outlives it, as locals are destroyed in reverse order.
    TQvbridgeServices services;
    TQVDatamod datamod;
    services.InstallDatamod(datamod);
    EXPECT_NE(dynamic_cast<TQVDatamodWindows *>(datamod.UI()), nullptr);
    EXPECT_NE(dynamic_cast<TQVPrompterDlg *>(QVPrompter()), nullptr);
    // The add-in's data module gets the rights of a secured database.
    datamod.CreateDataFiller();
    ASSERT_NE(datamod.DataFiller(), nullptr);
    EXPECT_NE(dynamic_cast<TQVDataFillerRights *>(datamod.DataFiller()->RightsModel()), nullptr);
  }
  EXPECT_EQ(dynamic_cast<TQVPrompterDlg *>(QVPrompter()), nullptr);
}
