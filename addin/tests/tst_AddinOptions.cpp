/*
 * Tests how the e-mail options are loaded, defaulted and saved, and how TQVOptionsChoice carries
 * them to and from the options dialog. The first test works on the current user's OptionsEmail
 * key, so it starts by deleting what an earlier run left there.
 */
#include "AddinOptions.h"
#include "QVAddinNames.h"
#include "QVRegistry.h"

#include <gtest/gtest.h>

TEST(AddinOptions, MissingValuesGiveTheDefaultsWhichAreSaved)
{
  {
    TQVRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.DeleteKey(QVAddinKey::OptionsEmail);
    ASSERT_TRUE(reg.OpenKey(QVAddinKey::OptionsEmail, true));
    // One value of five: the load fails as a whole.
    reg.WriteInteger(QVAddinValue::OLHandleImport, 2);
  }
  // The stored 2 must not survive: a 1 here shows that the whole set was replaced, and the Load
  // below succeeds because the defaults were written back.
  const TQVAddinEmailOptions o = TQVAddinEmailOptions::LoadOrDefaults();
  EXPECT_EQ(o.OLHandleImport, 1);
  EXPECT_EQ(o.OLAddContacts, 1);
  EXPECT_EQ(o.OLAddOpportunities, 1);
  EXPECT_EQ(o.OLPromptCreation, 0);
  EXPECT_TRUE(o.OLEmailImport);
  TQVAddinEmailOptions again;
  EXPECT_TRUE(again.Load());

  again.OLHandleImport = 0;
  again.OLAddOpportunities = 0;
  again.Save();
  TQVAddinEmailOptions read;
  ASSERT_TRUE(read.Load());
  EXPECT_EQ(read.OLHandleImport, 0);
  EXPECT_EQ(read.OLAddOpportunities, 0);
}

TEST(AddinOptions, ManualChoiceOfContactsAlwaysAsksBeforeCreating)
{
  TQVOptionsChoice c;
  c.AddEmailContacts = 0;
  c.PromptContactCreation = 0;
  c.Outgoing = 2;
  c.ResetDefaults();
  EXPECT_EQ(c.Outgoing, 1);
  EXPECT_EQ(c.AddEmailContacts, 1);
  EXPECT_EQ(c.PromptContactCreation, 1);
  EXPECT_FALSE(c.PromptCreationEnabled);
  // Choice 0 unlocks the prompt setting but leaves its value at 1.
  c.ClickAddEmailContacts(0);
  EXPECT_TRUE(c.PromptCreationEnabled);
  EXPECT_EQ(c.PromptContactCreation, 1);

  TQVAddinEmailOptions o;
  o.OLAddOpportunities = 0;
  c.ApplyTo(o);
  EXPECT_EQ(o.OLAddContacts, 0);
  EXPECT_EQ(o.OLAddOpportunities, 0); // has no control: kept
  EXPECT_TRUE(TQVOptionsChoice::FromOptions(o).PromptCreationEnabled);
}
