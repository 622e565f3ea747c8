// The password-change dialog's data: the user's row (key, nickname, the current and the
// legacy password digests, the validity date) and the server's date, read on the shared
// database.
#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <memory>

class Query;

class TdmAlterarSenha : public QObject {
    Q_OBJECT
public:
    explicit TdmAlterarSenha(QObject *parent = nullptr);
    ~TdmAlterarSenha() override;

    // SELECT CODUSU, FILUSU, APEUSU, SENHA1, SENHA2, CSENHA, VALSEN, NIVUSU FROM TT_USU
    // WHERE APEUSU = :APEUSU
    Query &qr_Usuario();
    // Scratch query for the server date.
    Query &qr_UsoGeral();

    // Opens qr_Usuario for the nickname (as given).
    void AbreUsuario(const QString &apelido);
    // The server's date (its day, read as "DD/MM/YYYY").
    QDate DataHoje();

private:
    Query &naGeral(std::unique_ptr<Query> &query);
    std::unique_ptr<Query> usuario_;
    std::unique_ptr<Query> usoGeral_;
};
extern TdmAlterarSenha *dmAlterarSenha;

// Registers the data module in the form factory under "dmAlterarSenha".
void RegistraModuloAlterarSenha();
