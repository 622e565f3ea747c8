/*
 * Keeps two tables from name to creator, one for screens and one for other objects, filled by the
 * Registra functions and read by the Cria functions. Names are lowered on both insertion and
 * lookup, so the name lists come back in lower case and in no set order.
 */
#include "shell/ljfabricaformularios.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace {

QHash<QString, CriadorFormulario> &Registro()
{
    // Built on first use, so registrations made during static initialisation find the table ready.
    static QHash<QString, CriadorFormulario> registro;
    return registro;
}

QHash<QString, CriadorObjeto> &RegistroObjetos()
{
    static QHash<QString, CriadorObjeto> registro;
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

QStringList ObjetosRegistrados()
{
    return RegistroObjetos().keys();
}

void RegistraObjeto(const QString &nome, CriadorObjeto criador)
{
    RegistroObjetos().insert(nome.toLower(), std::move(criador));
}

bool ObjetoRegistrado(const QString &nome)
{
    return RegistroObjetos().contains(nome.toLower()) || FormularioRegistrado(nome);
}

QObject *CriaObjeto(const QString &nome, QObject *owner)
{
    // The object table is searched first, so a data module hides a screen of the same name.
    const auto it = RegistroObjetos().constFind(nome.toLower());
    if (it != RegistroObjetos().constEnd())
        return (*it)(owner);
    QWidget *parent = owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr;
    return CriaFormulario(nome, parent);
}
