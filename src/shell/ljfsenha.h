// The login form "Inicialização": the user types the database user (also the system
// nickname), the database password, the system password, the database alias (or, for Oracle,
// the server) and the work branch. OK opens the shared database with them, registers the
// access, opens the session connection, checks versions, the user, the system password and
// the branch, loads the user's permissions and fills the session values, the main window's
// caption and status bar. Each failed check says why, puts the focus where the user must
// correct something and leaves the form open for another attempt.
#pragma once
#include "platform/data/connection.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmSenha;
}
class Query;
class QComboBox;
class QLineEdit;
class QPushButton;
class QGroupBox;
class Exception;

class TfrmSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSenha(QWidget *parent = nullptr);
    ~TfrmSenha() override;

    // Creation (run by the constructor): the station's aliases into section "GERAL" of the
    // settings file, the alias list, the database-kind choice, "LOJARA_POSTGRESQL" preselected.
    void FormCreate();
    // Every showing: the last database kind, user and server of the station (FormShow), then
    // the passwords and the branch list cleared, the remembered credentials forgotten, the
    // command line applied and the focus placed (FormActivate; an automatic login is queued).
    void FormShow();
    void FormActivate();

    void btnOKClick();
    void btnSaiClick();
    // The database-kind choice: Oracle shows the server field, PostgreSQL the alias list.
    void rgTipoBancoClick();
    // Leaving the database password copies it into an empty system password.
    void edtSenhaExit();
    // Enter in the branch combo and leaving it: OK once everything is typed, else on to the
    // next field.
    void EditFilialKeyEnter();
    void EditFilialExit();

    // The command line values (position 1 user, 2 server, 3 database password, 4 system
    // password, 5 branch); by default the program's own arguments. They fill the form at its
    // first showing after they were given (the program's first login), never again.
    void DefineArgumentos(const QStringList &argumentos);
    // All five command line values are given: the login runs by itself.
    bool LoginAutomatico() const { return loginAutomatico_; }

    // The branch combo's drop-down button is shown (an attempt of this showing passed the
    // branch choice).
    bool BotaoFilialVisivel() const { return botaoFilial_; }
    // An OK is running.
    bool ExecutandoOK() const { return emOK_; }

    // The form's queries on the shared database.
    Query &Usuario();
    Query &Filial();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Credenciais {
        QString senha, usuario, servidor, senhaSistema;
    };
    void executaOK();
    bool conectaGeral();
    bool registraAcessoGeral();
    bool confereVersoes();
    bool confereSenhaSistema();
    bool escolheFilial(bool primeiraTentativa);
    // The branch of that code is closed (TD_FIL.FILATI 'F').
    bool filialDesativada(const QString &codigo);
    void apagaArquivosTemporarios();
    void montaIDFCFG();
    void defineBotaoFilial(bool visivel);
    Credenciais credenciaisDigitadas() const;
    int tipoBancoEscolhido() const;
    void selecionaTipoBanco(int indice);
    QString textoFilial() const;          // the branch typed or chosen (the combo's edit)
    QString textoExibidoFilial() const;   // the chosen item's text, else the typed text
    bool filialSelecionada() const;
    bool podeExecutarOK() const;          // the rule of Enter in / leaving the branch combo
    void foca(QWidget *controle);
    void fecha();

    std::unique_ptr<Ui::TfrmSenha> ui;
    std::unique_ptr<Query> usuario_;
    std::unique_ptr<Query> filial_;
    QString tituloSistema_;
    QStringList argumentos_;
    bool argumentosDefinidos_ = false;
    bool argumentosAplicados_ = false;
    bool loginAutomatico_ = false;
    bool botaoFilial_ = false;
    bool autoDropDown_ = false;
    bool abreNoSoltar_ = false;   // a click on the offered branch list: it opens at the release
    bool emOK_ = false;
    Credenciais lembradas_;
    // What the checks read, kept for the branch choice's later OK and the version line.
    QString siglaTipo_;   // "ORA" or "PGSQL"
    QString verbas_;      // TT_IDF.VERBAS
    QString nomemp_;      // TT_CFG.NOMEMP
};
extern TfrmSenha *frmSenha;

// Registers the login form and the connection dialog in the form factory under "frmSenha" and
// "frmConexaoSemBde".
void RegistraFormulariosLogin();

// How the process ends when the record-signing code does not match the database (the access
// registration raised EDLLError): at once, with exit code 0. Tests replace it; when a replaced
// ending returns, the OK stops there. An empty function restores the default.
void DefineEncerramentoProcesso(std::function<void(int codigo)> encerra);

// The message shown when the station has no record-signing pass phrases: without them no
// access can be registered, so the login stops before it connects any further.
extern const QString kMensagemSemChavesAssinatura;

// The shared database's connection for the login's values: kind 0 Oracle (which this
// installation cannot reach), 1 PostgreSQL through the station's alias (host, port, database);
// a typed server replaces the alias's host ("host" or "host:port"). An unknown alias raises
// EDatabaseError "Alias de banco de dados não encontrado: <alias>".
ConnectionParams ParametrosConexaoGeral(quint8 tipoBanco, const QString &alias, const QString &servidor,
                                        const QString &usuario, const QString &senha);

// Why the shared database refused the login, by the server's SQLSTATE or the client's text.
enum class FalhaConexao {
    CaminhoInvalido,         // ORA-06413
    UsuarioSenha,            // wrong user or password (28P01, 28000, ORA-01017)
    ServidorNaoEncontrado,   // unknown host or alias (ORA-12154)
    Outra,
};
FalhaConexao ClassificaFalhaConexao(const Exception &erro);
// The warning the login shows for the failure ("Atenção").
QString MensagemFalhaConexao(FalhaConexao falha, const QString &textoErro);

// A 14-character company number in groups "NN.NNN.NNN/NNNN-NN"; empty for any other length.
QString FormataCNPJ(const QString &cgc);
