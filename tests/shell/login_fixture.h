// What the login and the connection dialog need around them in a test: the suite's database
// with login roles and users, the main window, the session data module and the image holder,
// the program's configuration (aliases, pass phrases) and the settings file in private
// folders, and the scripted answerer.
#pragma once
#include "platform/data/connection.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class TfrmMenu;
class TdmGeral;
class TDUMMY;

namespace login_fixture {

// The password of every test user (database and system password alike).
inline const QString kSenha = QStringLiteral("segredo");

// The suite's world. Users (upper-case login roles, unique per test process):
//   Gerente()   every permission, any branch
//   Vendedor()  only 307 (may log in), any branch
//   Vinculado() 307, bound to branch 002
//   Antigo()    307, legacy digests for "antiga" (database password "antiga" too)
//   Inativo()   SIGNAT -2
//   SemAcesso() permissions but not 307
//   SemCadastro() a login role without a user of the program
// Branches: 001 "LOJA UM" (company number 14 characters), 002 "LOJA DOIS", 003 "LOJA FECHADA"
// (inactive). Aliases: LOJARA_POSTGRESQL (the suite's database), NAO_EXISTE (an unknown host).
class Mundo {
public:
    explicit Mundo(const QString &nome);
    ~Mundo();

    DatabaseSuite &Suite() { return *suite_; }
    const QString &Banco() const { return suite_->Name(); }
    QString Gerente() const { return prefixo_ + QStringLiteral("GER"); }
    QString Vendedor() const { return prefixo_ + QStringLiteral("VEN"); }
    QString Vinculado() const { return prefixo_ + QStringLiteral("VIN"); }
    QString Antigo() const { return prefixo_ + QStringLiteral("ANT"); }
    QString Inativo() const { return prefixo_ + QStringLiteral("INA"); }
    QString SemAcesso() const { return prefixo_ + QStringLiteral("SEM"); }
    QString SemCadastro() const { return prefixo_ + QStringLiteral("NAO"); }   // a role without a user row
    const QString &PastaTemporaria() const { return pastaTemporaria_; }

    // Runs statements as the superuser on the suite's database.
    void Exec(const QString &sql);
    QVariant Valor(const QString &sql);
    // Opens "Geral" again as the owner (a login leaves it connected as its user).
    void ReconectaGeralComoDono();

private:
    void criaPapel(const QString &nome, const QString &senha);
    void criaUsuario(const QString &apelido, const QString &codigo, const QString &senha, int signat,
                     const QString &csenha, const QString &senha1, const QString &senha2, const QString &filatv,
                     const QString &permissoes);

    std::unique_ptr<DatabaseSuite> suite_;
    QTemporaryDir pasta_;
    QString pastaTemporaria_;
    QString prefixo_;
    std::unique_ptr<TfrmMenu> menu_;
    std::unique_ptr<TdmGeral> dm_;
    std::unique_ptr<TDUMMY> dummy_;
};

} // namespace login_fixture
