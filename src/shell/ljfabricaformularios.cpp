#include "shell/ljfabricaformularios.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, CriadorFormulario> &Registro()
{
    static QHash<QString, CriadorFormulario> registro;
    return registro;
}

}  // namespace

void RegistraFormulario(const QString &nome, CriadorFormulario criador)
{
    Registro().insert(nome.toLower(), std::move(criador));
}

bool FormularioRegistrado(const QString &nome)
{
    return Registro().contains(nome.toLower());
}

QWidget *CriaFormulario(const QString &nome, QWidget *parent)
{
    const auto it = Registro().constFind(nome.toLower());
    return it == Registro().constEnd() ? nullptr : (*it)(parent);
}

QStringList FormulariosRegistrados()
{
    return Registro().keys();
}
