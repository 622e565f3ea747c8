// The text shown for an exception: the program's own carry their message, anything else its
// what() read as UTF-8.
#include "platform/exception.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <QString>

using namespace Qt::StringLiterals;

TEST(ExceptionText, ProgramMessagesAndForeignExceptionsReadAlike)
{
    const QString acentuado = u"Não foi possível gravar a observação"_s;
    const Exception propria(acentuado);
    const EDatabaseError banco(u"valor duplicado"_s, u"23505"_s, u"ERROR: valor duplicado\nDETAIL: chave"_s);
    const std::runtime_error alheia(acentuado.toUtf8().toStdString());
    const std::bad_alloc memoria;

    EXPECT_EQ(ExceptionText(propria), acentuado);
    // the server's first line, never its whole text
    EXPECT_EQ(ExceptionText(banco), u"valor duplicado"_s);
    EXPECT_EQ(ExceptionText(alheia), acentuado);
    EXPECT_EQ(ExceptionText(memoria), QString::fromUtf8(memoria.what()));
}
