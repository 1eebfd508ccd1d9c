#include "QVIcons.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

QImage imageOf(const QIcon &aIcon)
{
  return aIcon.pixmap(16, 16).toImage();
}

} // namespace

// The install step lays down the fallback theme, so its icons are there
// even where the desktop names no theme (as in these tests).
TEST(QVIcons, ThemeIconsComeFromTheDesktopOrTheShippedTheme)
{
  for (const char *name : {"document-new", "edit-delete", "help-contents", "format-text-bold", "avatar-default"})
    EXPECT_FALSE(QVThemeIcon(QString::fromLatin1(name)).isNull()) << name;
  EXPECT_EQ(QIcon::fallbackThemeName(), QVFallbackIconTheme());
}

TEST(QVIcons, APersonOfUnknownGenderIsANeutralPerson)
{
  const QImage neutral = imageOf(QVThemeIcon(QStringLiteral("avatar-default")));
  ASSERT_FALSE(neutral.isNull());
  EXPECT_EQ(imageOf(QVContactKindIcon(6)), neutral);
  EXPECT_EQ(imageOf(QVContactKindIcon(-1)), neutral);
  // Men, women, companies and projects each have a picture of their own.
  const QImage kinds[] = {imageOf(QVContactKindIcon(0)), imageOf(QVContactKindIcon(1)),
                          imageOf(QVContactKindIcon(2)), imageOf(QVContactKindIcon(3)), neutral};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    EXPECT_FALSE(kinds[i].isNull()) << i;
    for (size_t j = i + 1; j < std::size(kinds); ++j)
      EXPECT_NE(kinds[i], kinds[j]) << i << " " << j;
  }
}
