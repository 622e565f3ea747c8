// The collector import's dialogs answered as a user answers them, for the tests that import
// through the inventory screen.
#pragma once
#include "stock/ljfcoletor.h"

#include <QDialog>
#include <QFileDialog>
#include <QListWidget>
#include <QObject>
#include <QString>
#include <functional>

// The collector chosen by the start of its name (none such: the list is closed), the file
// chosen, and the review handed to `revisao`, whose answer is the dialog's result; any other
// dialog is closed.
inline int RespondeImportacao(QDialog &d, const QString &coletor, const QString &arquivo,
                              const std::function<int(TfrmColetor &)> &revisao)
{
    if (auto *lista = d.findChild<QListWidget *>(QStringLiteral("lbColetores"))) {
        const auto achados = lista->findItems(coletor, Qt::MatchStartsWith);
        if (achados.isEmpty())
            return int(QDialog::Rejected);
        lista->setCurrentItem(achados.first());
        return int(QDialog::Accepted);
    }
    if (auto *f = qobject_cast<QFileDialog *>(&d)) {
        f->selectFile(arquivo);
        return int(QDialog::Accepted);
    }
    if (auto *r = qobject_cast<TfrmColetor *>(&d))
        return revisao(*r);
    return int(QDialog::Rejected);
}
