#include "shell/ljfsembde.h"
#include "ui_ljfsembde.h"

#include "foundation/ljufnger_acesso.h"
#include "foundation/ljufnger_admin.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljufuncoesunidac.h"
#include "foundation/ljusqlad.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "shell/ljddb.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

TfrmConexaoSemBde *frmConexaoSemBde = nullptr;

namespace {

// The last call's database kind, user and password: the dialog's OK connects with them.
quint8 g_tipoBanco = 0;
QString g_usuario;
QString g_senha;

const QString kQuebra = u"\r\n"_s;
const QString kTituloConectaSemBDE = u"ConectaSemBDE:"_s;
const QString kOutraBase = u"Conexão informada aponta para outra base de dados."_s;
const QString kErroConexao = u"Erro ao realizar conexão sem BDE."_s;

// The shared database's address as the session connection needs it: the address that
// GetConnDatabase reads from the server, with the shared database's port when that is not the
// default one (the server does not say which port the client used).
QString servidorComPorta(const QString &servidor)
{
    const int porta = SharedDatabase().Params().port;
    if (servidor.isEmpty() || servidor.contains(u':') || porta == 5432 || porta <= 0)
        return servidor;
    return servidor + u':' + QString::number(porta);
}

} // namespace

TfrmConexaoSemBde::TfrmConexaoSemBde(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmConexaoSemBde>())
{
    ui->setupUi(this);
    setObjectName(u"frmConexaoSemBde"_s);
    if (!frmConexaoSemBde)
        frmConexaoSemBde = this;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    connect(ui->btn_Ok, &QPushButton::clicked, this, [this] { btn_OkClick(); });
    connect(ui->btn_Sair, &QPushButton::clicked, this, [this] { btn_SairClick(); });
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TfrmConexaoSemBde::~TfrmConexaoSemBde()
{
    if (frmConexaoSemBde == this)
        frmConexaoSemBde = nullptr;
}

bool TfrmConexaoSemBde::ConectaSemBDE(QString &servidor, QString &banco, quint8 tipoBanco, const QString &usuario,
                                      const QString &senha, const QString &filial)
{
    // 1. The unit state for the dialog's OK.
    g_tipoBanco = tipoBanco;
    g_usuario = usuario;
    g_senha = senha;
    bool resultado = false;
    bool grava = false;
    bool pergunta = false;

    // 2. The branch whose row holds the connection data.
    Connection &geral = SharedDatabase();
    Query q(&geral);
    QString codfil = filial;
    if (codfil.isEmpty()) {
        q.SQL().Add(u"SELECT CODLOJ FROM TT_IDF"_s);
        q.Open();
        codfil = q.IsEmpty() ? QString() : q.FieldByName(u"CODLOJ"_s).AsString();
        q.Close();
    }

    // 3. The database must offer the connection without the engine.
    q.SQL().Clear();
    q.SQL().Add(u"SELECT COUNT(*) AS EXISTE FROM TT_FUN WHERE NOMFUN = 'SEM_BDE'"_s);
    q.Open();
    const bool existe = q.FieldByName(u"EXISTE"_s).AsInteger() > 0;
    q.Close();
    if (!existe) {
        GravaLogErro(u"Não existe no banco a funcionalidade SEM_BDE."_s, kTituloConectaSemBDE, QString());
        throw Exception(u"Não existe no banco a funcionalidade SEM_BDE"_s);
    }

    // 4. The branch's connection data replace the incoming ones; a missing value is stored
    //    later.
    q.SQL().Clear();
    q.SQL().Add(u"SELECT SERVID, DATBAS FROM TD_FIL WHERE CODFIL = :CODFIL"_s);
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.Open();
    const QString servid = q.IsEmpty() ? QString() : q.FieldByName(u"SERVID"_s).AsString().trimmed();
    const QString datbas = q.IsEmpty() ? QString() : q.FieldByName(u"DATBAS"_s).AsString().trimmed();
    if (!servid.isEmpty())
        servidor = servid;
    else
        grava = true;
    if (!datbas.isEmpty())
        banco = datbas;
    else
        grava = true;

    // 5. A first attempt with what is known.
    QString erro;
    if (!servidor.isEmpty() || !banco.isEmpty()) {
        Conecta(servidor, banco, usuario, senha, tipoBanco, erro);
        if (erro.isEmpty())
            resultado = true;
        else
            grava = pergunta = true;
    } else {
        grava = pergunta = true;
    }
    q.Close();

    // 6. PostgreSQL: the shared database's own address and database.
    if (tipoBanco == 1 && pergunta) {
        try {
            TParametrosConexao parametros;
            GetConnDatabase(kSharedDatabaseName, parametros);
            servidor = servidorComPorta(parametros.Servidor);
            banco = parametros.BancoDados;
            Conecta(servidor, banco, usuario, senha, tipoBanco, erro);
            if (erro.isEmpty()) {
                resultado = true;
                pergunta = false;
            } else {
                grava = pergunta = true;
            }
        } catch (const std::exception &) {
            grava = pergunta = true;
        }
    }

    // 7. At last the user.
    if (pergunta) {
        if (ExecModal(*this) != QDialog::Accepted)
            return false;
        servidor = ui->edServidor->text();
        banco = ui->edDataBase->text();
    }

    // 8. The access of the session connection; a failure is shown and the call goes on.
    Connection &db = dmGeral->Db();
    try {
        if (!db.InTransaction())
            db.StartTransaction();
        RegistraAcesso(NomeUsuarioWindows(), NomeComputador(), ObtemVersaoSistema(), NomeSistema, &db, 5, true,
                       u"T"_s, nullptr);
        db.Commit();
    } catch (const EDLLError &e) {
        if (db.InTransaction())
            db.Rollback();
        ExibeMensagem(e.Message(), u"Aviso"_s, TipoMensagem::Aviso);
    } catch (const std::exception &e) {
        if (db.InTransaction())
            db.Rollback();
        ExibeMensagem(u"Falha ao carregar dados para a tabela de identificação."_s + kQuebra + ExceptionText(e),
                      u"Erro"_s, TipoMensagem::Erro);
    }

    // 9. What had to be found another way is stored for the next login.
    if (grava) {
        // The statement outlives the unit: a rolled-back unit still needs it closed after.
        Query upd(&geral);
        try {
            UnitOfWork unidade(geral, UnitOfWork::WhenOpen::TakeOver);
            upd.SQL().Add(u"UPDATE TD_FIL SET SERVID = :SERVID, DATBAS = :DATBAS WHERE CODFIL = :CODFIL"_s);
            upd.ParamByName(u"SERVID"_s).SetAsString(servidor);
            upd.ParamByName(u"DATBAS"_s).SetAsString(banco);
            upd.ParamByName(u"CODFIL"_s).SetAsString(codfil);
            upd.ExecSQL();
            unidade.Commit();
        } catch (const std::exception &e) {
            const QString texto =
                u"Erro ao gravar dados de conexão sem BDE na tabela de identificação do sistema [TD_FIL]."_s + kQuebra
                + ExceptionText(e);
            GravaLogErro(texto, kTituloConectaSemBDE, QString());
            throw Exception(texto);
        }
        resultado = true;
    }
    return resultado;
}

void TfrmConexaoSemBde::Conecta(const QString &servidor, const QString &banco, const QString &usuario,
                                const QString &senha, quint8 tipoBanco, QString &erro)
{
    // 1. The attempt.
    erro.clear();
    try {
        dmGeral->ConectaBanco(tipoBanco == 0 ? 0 : 1, servidor, banco, usuario, senha);
    } catch (const std::exception &e) {
        erro = ExceptionText(e);
        GravaLogErro(kErroConexao + kQuebra + erro, kTituloConectaSemBDE, QString());
        return;
    }

    // 2. Both connections must read the same open access row: the one the login registered
    //    for the shared database's session. Without that row on the shared database's side
    //    there is nothing to compare, and the connection is not accepted.
    try {
        Query bde(&SharedDatabase());
        bde.SQL().Add(u"SELECT CODUID, SESSION_ID, ASSINA FROM TT_UID"_s);
        bde.SQL().Add(u" WHERE SESSION_ID = USERENV('SESSIONID') AND TERMIN = 'F'"_s);
        bde.Open();
        qint64 coduid = 0, sessionId = 0;
        QString assinaBde;
        if (!bde.IsEmpty()) {
            coduid = bde.FieldByName(u"CODUID"_s).AsLargeInt();
            sessionId = bde.FieldByName(u"SESSION_ID"_s).AsLargeInt();
            assinaBde = bde.FieldByName(u"ASSINA"_s).AsString();
        }
        bde.Close();

        std::unique_ptr<Query> uni(TFuncoesUniDAC::CriaQuery(nullptr, &dmGeral->Db()));
        TSqlAdd sql = TSqlAdd::CreateUni(*uni, true);
        sql.Add(u"SELECT ASSINA FROM TT_UID"_s);
        sql.Add(u" WHERE TERMIN = 'F'"_s);
        sql.Add(u"   AND CODUID = "_s + QString::number(coduid));
        sql.Add(u"   AND SESSION_ID = "_s + QString::number(sessionId));
        sql.Flush();
        uni->Open();
        const QString assinaUni = uni->IsEmpty() ? QString() : uni->FieldByName(u"ASSINA"_s).AsString();
        uni->Close();

        if (assinaBde.trimmed().isEmpty() || assinaBde != assinaUni)
            erro = kOutraBase;
    } catch (const std::exception &e) {
        erro = ExceptionText(e);
        GravaLogErro(u"Erro ao validar integridade entre conexão Via BDE com Sem BDE"_s + kQuebra + erro, u"Conecta:"_s,
                     QString());
    }
}

void TfrmConexaoSemBde::FormShow()
{
    if (TipoBanco() == 0)
        ui->lb_database->setText(u"SID"_s);
}

void TfrmConexaoSemBde::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmConexaoSemBde::btn_OkClick()
{
    if (ui->edServidor->text().isEmpty() || ui->edDataBase->text().isEmpty()) {
        ExibeMensagem(u"Preencher os campos vazios"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    QString erro;
    Conecta(ui->edServidor->text(), ui->edDataBase->text(), g_usuario, g_senha, g_tipoBanco, erro);
    if (!erro.isEmpty()) {
        ShowMessageBox(kErroConexao + kQuebra + erro, TituloSistema, mb::OK);
        return;
    }
    accept();
}

void TfrmConexaoSemBde::btn_SairClick() { reject(); }

bool TfrmConexaoSemBde::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (QWidget *foco = focusWidget())
            foco->clearFocus();
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
