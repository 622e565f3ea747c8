#include "shell/ljfaltsen.h"

TfrmAlterarSenha::TfrmAlterarSenha(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlterarSenha"));
}
TfrmAlterarSenha::~TfrmAlterarSenha() = default;

bool TfrmAlterarSenha::AbreAlterarSenha(const QString &) { return false; }
