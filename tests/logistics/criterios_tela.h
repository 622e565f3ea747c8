// What the tests of the logistics filter and of the load-content printing do alike on their
// screens: find a widget by its name, tick a box, choose a domain-list item by its code, type
// into a field and leave it as a user does.
#pragma once
#include "shell/ljddomin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace logistica {

class CriteriosTela {
protected:
    virtual ~CriteriosTela() = default;
    // The screen under test.
    virtual QWidget *Tela() const = 0;

    template <typename T>
    T *W(const char *nome) const
    {
        T *w = Tela()->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    void Marca(const char *caixa, bool marcada = true)
    {
        auto *c = W<QCheckBox>(caixa);
        if (c->isChecked() != marcada)
            c->click();
    }
    void Escolhe(const char *combo, const QString &valor)
    {
        auto *c = W<QComboBox>(combo);
        DefineValorComboDominio(c, valor);
        ASSERT_GE(c->currentIndex(), 0) << combo << " " << valor.toStdString();
    }
    // Types the text and leaves the field, as a user does.
    void Digita(const char *edicao, const QString &texto)
    {
        auto *e = W<QLineEdit>(edicao);
        e->setFocus();
        e->clear();
        for (const QChar ch : texto)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        Q_EMIT e->editingFinished();
    }
};

} // namespace logistica
