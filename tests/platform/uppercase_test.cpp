// Upper-case typing into a line edit: typed and pasted text, accented letters, the cursor
// kept where the user types.
#include "platform/widgets/uppercase.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(UpperCaseValidator, TypedAndPastedTextTurnsUpperCase)
{
    QLineEdit edit;
    edit.setMaxLength(7);
    edit.setValidator(new UpperCaseValidator(&edit));
    QTest::keyClicks(&edit, "abc1234x");   // the eighth character does not fit
    EXPECT_EQ(edit.text(), u"ABC1234"_s);
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), u"AB1234"_s);
    EXPECT_EQ(edit.cursorPosition(), 2);
    edit.clear();
    edit.insert(u"ação d'ávila"_s);   // as a paste
    EXPECT_EQ(edit.text(), u"AÇÃO D'"_s);
}
