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

TEST(UpperCaseOnTyping, TypedTextTurnsUpperCaseTheProgramsTextStays)
{
    QLineEdit edit;
    UpperCaseOnTyping(&edit);
    QTest::keyClicks(&edit, "abc12");
    EXPECT_EQ(edit.text(), u"ABC12"_s);
    // typed in the middle: the cursor stays where the user types
    edit.setCursorPosition(2);
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), u"ABXC12"_s);
    EXPECT_EQ(edit.cursorPosition(), 3);
    // a stored value put back by the program is shown as it is
    edit.setText(u"sp"_s);
    EXPECT_EQ(edit.text(), u"sp"_s);
    edit.selectAll();
    edit.insert(u"ação"_s);   // as a paste
    EXPECT_EQ(edit.text(), u"AÇÃO"_s);
}
