#include "ContactDisplayRegRdr.h"

#include <gtest/gtest.h>

TEST(ContactWindowPlace, FirstWindowOnTheScreenElseCascade)
{
  const struct
  {
    int Open, StoredLeft, StoredTop, LastLeft, LastTop, Left, Top;
  } cases[] = {
      {1, 100, 50, 0, 0, 100, 50},      // stored place on the screen
      {1, 500, 50, 0, 0, 0, 0},         // partly off to the right
      {1, -5, 50, 0, 0, 0, 0},          // off to the left
      {1, 100, 301, 0, 0, 0, 0},        // partly below the screen
      {2, 100, 50, 200, 100, 223, 123}, // cascade from the last deactivated window
      {2, 100, 50, 500, 100, 0, 0},     // the cascade would not fit
      {3, 100, 50, -1, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Open << " " << c.StoredLeft << " " << c.LastLeft);
    const TContactWindowPlace p =
        QVContactWindowPlace(c.Open, c.StoredLeft, c.StoredTop, 400, 300, c.LastLeft, c.LastTop, 800, 600);
    EXPECT_EQ(p.Left, c.Left);
    EXPECT_EQ(p.Top, c.Top);
  }
}
