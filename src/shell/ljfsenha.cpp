/*
 * Runs the login: it collects user, database password, system password and branch, and turns them
 * into an open session. Showing the form restores the last login and then applies the command
 * line; OK goes through btnOKClick into executaOK, which opens the shared database, registers the
 * access, opens the session connection, compares versions, checks the user and settles the branch,
 * in that order because the later steps read through the connections of the earlier ones. A login
 * can take two OKs: the first may stop at the branch choice, and lembradas_ lets the second skip
 * the checks already passed. SessaoAberta decides whether the dialog ends accepted or rejected.
 */
#include "shell/ljfsenha.h"
#include "ui_ljfsenha.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljucrmd5.h"
#include "foundation/ljufnger_acesso.h"
#include "foundation/ljufnger_admin.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_tempos.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljufnger_usuarios.h"
#include "foundation/ljusegurdll.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/uppercase.h"
#include "shell/ljddb.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfsembde.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBitArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The first form constructed while this is null takes it, and that form's destructor clears it; a
// second form created meanwhile leaves it alone.
TfrmSenha *frmSenha = nullptr;

// Shown by executaOK when ChaveAssinatura(0) raises ESigningError; the shared database is closed
// before the message.
const QString kMensagemSemChavesAssinatura =
    u"As chaves de assinatura de registros não estão configuradas nesta estação "
    "(grupo \"Assinatura\", chaves \"Chave0\" a \"Chave8\" da configuração do programa). "
    "Sem elas o acesso não pode ser registrado. Conexão cancelada."_s;

namespace {

const QString kAviso = u"Aviso"_s;
const QString kAtencao = u"Atenção"_s;
const QString kErro = u"Erro"_s;
const QString kQuebra = u"\r\n"_s;
// Fills the four remembered values while no attempt has reached the branch choice, so the typed
// ones differ from them and executaOK runs its whole chain of checks.
const QString kSujeira = u"##SUJEIRA##"_s;
const QString kSecaoGeralIni = u"GERAL"_s;
// Number of the domain list that fills the branch combo, whole or filtered by CODFIL.
const int kListaFiliais = 31;
// Also the prefix by which ClassificaFalhaConexao recognises a missing alias, so the raised
// message must keep starting with it.
const QString kAliasNaoEncontrado = u"Alias de banco de dados não encontrado: "_s;

// The replaceable way to end the process. Being a function-local static, it is constructed on
// first use, whatever the order of static initialisation; an empty function means the real exit.
std::function<void(int)> &encerramento()
{
    static std::function<void(int)> encerra;
    return encerra;
}

// Returns when a replacement is installed, so callers must still leave their own method properly
// after it.
void encerraProcesso(int codigo)
{
    if (encerramento()) {
        encerramento()(codigo);
        return;
    }
    // _Exit runs no static destructors or atexit handlers and need not flush the C streams, so
    // they are flushed first.
    std::fflush(nullptr);
    std::_Exit(codigo);
}

} // namespace

// Builds the connection data for one login. Oracle takes the server text as host with port 1521;
// PostgreSQL starts from the registered alias, and a server text, when given, overrides the
// alias's host and perhaps its port. An unknown alias raises EDatabaseError.
ConnectionParams ParametrosConexaoGeral(quint8 tipoBanco, const QString &alias, const QString &servidor,
                                        const QString &usuario, const QString &senha)
{
    ConnectionParams params;
    if (tipoBanco == 0) {
        params.provider = u"Oracle"_s;
        params.host = servidor;
        params.port = 1521;
    } else {
        AliasBanco registro;
        if (!LocalizaAlias(alias, registro))
            throw EDatabaseError(kAliasNaoEncontrado + alias);
        params.host = registro.host;
        params.port = registro.port;
        params.database = registro.banco;
        const QString texto = servidor.trimmed();
        if (!texto.isEmpty()) {
            // Splits an optional port off at the last colon. "DBSRV:5433" gives host DBSRV and
            // port 5433; "DBSRV:abc" fails the number conversion and ":5433" has nothing before
            // the colon, so both stay whole as the host.
            const int doisPontos = texto.lastIndexOf(u':');
            bool ok = false;
            const int porta = doisPontos > 0 ? texto.mid(doisPontos + 1).toInt(&ok) : 0;
            if (ok && porta > 0) {
                params.host = texto.left(doisPontos);
                params.port = porta;
            } else {
                // Without a usable port in the text, the alias's registered port stays in force.
                params.host = texto;
            }
        }
    }
    params.user = usuario;
    params.password = senha;
    LeTemposEsperaBanco(IniFile(ArquivoIni()), params);
    LeLimitesBanco(*ConfiguracaoPrograma(), params);
    return params;
}

// Sorts a failed connection by Oracle error code, PostgreSQL SQLSTATE or message text. The tests
// run in order and the first that fits wins; what none of them knows becomes Outra.
FalhaConexao ClassificaFalhaConexao(const Exception &erro)
{
    QString estado;
    QString texto = erro.Message();
    if (const auto *db = dynamic_cast<const EDatabaseError *>(&erro)) {
        estado = db->SqlState();
        // Appended rather than put in front: the missing-alias test below looks at the start of
        // the text.
        if (!db->FullText().isEmpty())
            texto += u'\n' + db->FullText();
    }
    // The server's phrases are compared in lower case; the ORA codes are searched in the text as
    // it came.
    const QString minusculo = texto.toLower();
    if (texto.contains("ORA-06413"_L1))
        return FalhaConexao::CaminhoInvalido;
    // 28P01 and 28000 are PostgreSQL's states for a wrong password and a refused authorisation. An
    // unknown user is recognised by two fragments together, as in: role "ana" does not exist. The
    // second fragment alone would also fit a missing database.
    if (texto.contains("ORA-01017"_L1) || minusculo.contains("unknown user name or password"_L1)
        || estado == "28P01"_L1 || estado == "28000"_L1 || minusculo.contains("password authentication failed"_L1)
        || (minusculo.contains("role \""_L1) && minusculo.contains("does not exist"_L1)))
        return FalhaConexao::UsuarioSenha;
    if (texto.contains("ORA-12154"_L1) || minusculo.contains("could not translate host name"_L1)
        || minusculo.contains("name or service not known"_L1) || texto.startsWith(kAliasNaoEncontrado))
        return FalhaConexao::ServidorNaoEncontrado;
    return FalhaConexao::Outra;
}

// Gives the known failures a fixed text; textoErro appears only in the general message after the
// switch, which Outra reaches by its break.
QString MensagemFalhaConexao(FalhaConexao falha, const QString &textoErro)
{
    switch (falha) {
    case FalhaConexao::CaminhoInvalido:
        return u"Conexão não aberta. Conexão cancelada."_s + kQuebra
               + u"Uma das causas deste problema é a existência de caracteres"_s + kQuebra
               + u"especiais no caminho (path) deste programa. Para tentar corrigir"_s + kQuebra
               + u"elimine do caminho todos os caracteres que não são letras e números"_s + kQuebra
               + u"Se o problema persistir contate o seu revendedor."_s;
    case FalhaConexao::UsuarioSenha:
        return u"Usuário ou senha inválida. Conexão cancelada!"_s;
    case FalhaConexao::ServidorNaoEncontrado:
        return u"Servidor não encontrado. Conexão cancelada!"_s;
    case FalhaConexao::Outra:
        break;
    }
    return u"Não foi possível conectar ao banco de dados!"_s + kQuebra + kQuebra + u"Erro: "_s + kQuebra + textoErro;
}

// Punctuates a 14-character company number: "00111222000133" becomes "00.111.222/0001-33". Any
// other length, including an empty or already punctuated value, gives an empty string, and the
// caption then leaves the number out. Check digits are not verified.
QString FormataCNPJ(const QString &cgc)
{
    if (cgc.size() != 14)
        return QString();
    return cgc.mid(0, 2) + u'.' + cgc.mid(2, 3) + u'.' + cgc.mid(5, 3) + u'/' + cgc.mid(8, 4) + u'-' + cgc.mid(12, 2);
}

// Replaces what encerraProcesso does; an empty function brings the real process exit back.
void DefineEncerramentoProcesso(std::function<void(int codigo)> encerra) { encerramento() = std::move(encerra); }

// FormCreate comes last because it works on the finished widgets.
TfrmSenha::TfrmSenha(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSenha>())
{
    ui->setupUi(this);
    setObjectName(u"frmSenha"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    if (!frmSenha)
        frmSenha = this;

    ui->edtUsuario->setValidator(new UpperCaseValidator(ui->edtUsuario));
    ui->edtServidor->setValidator(new UpperCaseValidator(ui->edtServidor));
    // The limit also cuts the text of a chosen item, so the edit holds just the three-character
    // branch code while the item keeps its full text. textoFilial and textoExibidoFilial rest on
    // this difference.
    ui->EditFilial->lineEdit()->setMaxLength(3);
    // Choosing a branch in the list puts its code into the edit; typing something else there
    // leaves no branch chosen.
    connect(ui->EditFilial->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int indice = ui->EditFilial->currentIndex();
        if (indice >= 0 && texto != ui->EditFilial->itemText(indice).left(3)) {
            // Setting the index to -1 empties the edit, so the typed text is written back
            // afterwards. The combo's signals are held meanwhile, so no listener sees the state in
            // between.
            const QSignalBlocker bloqueio(ui->EditFilial);
            ui->EditFilial->setCurrentIndex(-1);
            ui->EditFilial->setEditText(texto);
        }
    });

    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnSai, &QPushButton::clicked, this, [this] { btnSaiClick(); });
    // A switch toggles both buttons and so calls the handler twice; it depends only on the current
    // state, so the repetition changes nothing.
    connect(ui->rgTipoBanco_0, &QRadioButton::toggled, this, [this] { rgTipoBancoClick(); });
    connect(ui->rgTipoBanco_1, &QRadioButton::toggled, this, [this] { rgTipoBancoClick(); });

    // Keys and focus events go to the child that has the focus, so the filter is installed on each
    // child as well as on the form. A widget created after this loop would not be covered.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    FormCreate();
}

TfrmSenha::~TfrmSenha()
{
    if (frmSenha == this)
        frmSenha = nullptr;
}

// Creates the user query on first use and hands the same object out afterwards. When
// SharedDatabase() has become another connection the query is closed and moved there, so a caller
// must check Active() before relying on an earlier Open.
Query &TfrmSenha::Usuario()
{
    if (!usuario_) {
        usuario_ = std::make_unique<Query>(&SharedDatabase());
        usuario_->setObjectName(u"Usuario"_s);
        // PERMIS comes back as a string in which character n, counted from 1, is 'S' when the user
        // holds permission n.
        usuario_->SQL().Add(u"SELECT PERMISSOESUSUARIO(USU.FILUSU, USU.CODUSU) AS PERMIS, USU.*"_s);
        usuario_->SQL().Add(u"  FROM TT_USU USU"_s);
        // The column is upper-cased here but the parameter is not, so callers must pass the name
        // already in upper case.
        usuario_->SQL().Add(u" WHERE UPPER(USU.APEUSU) = :Nome"_s);
    } else if (usuario_->GetConnection() != &SharedDatabase()) {
        usuario_->Close();
        usuario_->SetConnection(&SharedDatabase());
    }
    return *usuario_;
}

// Works like Usuario(), for one branch by its code. The form has a single such query, and
// filialDesativada closes and reopens it, so fields must be read before that method is called
// again.
Query &TfrmSenha::Filial()
{
    if (!filial_) {
        filial_ = std::make_unique<Query>(&SharedDatabase());
        filial_->setObjectName(u"Filial"_s);
        filial_->SQL().Add(u"SELECT NOMFIL, CGCFIL, FILATI"_s);
        filial_->SQL().Add(u"  FROM TD_FIL "_s);
        filial_->SQL().Add(u" WHERE CODFIL = :FILIAL"_s);
    } else if (filial_->GetConnection() != &SharedDatabase()) {
        filial_->Close();
        filial_->SetConnection(&SharedDatabase());
    }
    return *filial_;
}

// ------------------------------------------------------------------ creation, show, activation

void TfrmSenha::FormCreate()
{
    // 1. The title and the buttons' pictures.
    tituloSistema_ = TituloSistema;
    ui->btnSai->setIcon(QIcon(SharedImages::Picture(SharedImages::Exit, 16)));
    ui->btnOK->setIcon(QIcon(SharedImages::Picture(SharedImages::Ok, 16)));

    // 2. The station's aliases: the PostgreSQL ones are offered as "AliasBDE" + their position;
    //    one named "LOJARA" is the product's Oracle alias.
    IniFile ini(ArquivoIni());
    // LojaraAlias doubles as the mark that the aliases were copied. It is written only when an
    // alias LOJARA exists, so a station without one copies its aliases again each time the form is
    // created.
    if (!ini.ValueExists(kSecaoGeralIni, u"LojaraAlias"_s)) {
        const QStringList aliases = AliasesCadastrados();
        for (int n = 0; n < aliases.size(); ++n) {
            // The number in the key is the position in the whole list. For VENDAS, LOJARA and
            // LOJARA_POSTGRESQL this writes AliasBDE0, LojaraAlias and AliasBDE2, leaving a gap at
            // 1 that the reading below does not mind.
            if (aliases.at(n).toUpper() == "LOJARA"_L1)
                ini.WriteBool(kSecaoGeralIni, u"LojaraAlias"_s, true);
            else
                ini.WriteString(kSecaoGeralIni, u"AliasBDE"_s + QString::number(n), aliases.at(n));
        }
    }

    // 3. The alias list.
    ui->cbAlias->clear();
    // The list comes from the ini and not from the aliases just read, so entries already there are
    // offered too. The name is what follows the first equals sign.
    for (const QString &linha : ini.ReadSectionValues(kSecaoGeralIni)) {
        if (linha.contains("AliasBDE"_L1))
            ui->cbAlias->addItem(linha.mid(linha.indexOf(u'=') + 1));
    }

    // 4. The database-kind choice only when both kinds are there.
    const bool oracle = ini.ReadBool(kSecaoGeralIni, u"LojaraAlias"_s, false);
    // PostgreSQL counts as present only through an alias named LOJARA_POSTGRESQL, in any letter
    // case; other aliases are offered but do not bring up the choice.
    bool postgres = false;
    for (int i = 0; i < ui->cbAlias->count(); ++i)
        postgres = postgres || ui->cbAlias->itemText(i).toUpper() == "LOJARA_POSTGRESQL"_L1;
    ui->rgTipoBanco->setVisible(oracle && postgres);
    // Oracle is preselected whenever its alias is known, PostgreSQL otherwise. FormShow may still
    // change it to the kind last used.
    selecionaTipoBanco(oracle ? 0 : 1);

    // 5. The product's alias preselected; the private folder of local tables.
    const int lojara = ui->cbAlias->findText(u"LOJARA_POSTGRESQL"_s, Qt::MatchFixedString);
    if (lojara >= 0)
        ui->cbAlias->setCurrentIndex(lojara);
    PreparaDiretorioPrivadoBDE();
}

// Puts back the kind, user and server of the last login from the ini. The server key holds a host
// name for kind 0 and an alias name for kind 1. Any other kind, such as none on a first run,
// leaves the form as FormCreate set it.
void TfrmSenha::FormShow()
{
    IniFile ini(ArquivoIni());
    const QString tipo = ini.ReadString(kSecaoGeralIni, kChaveUltimoTipoBanco, QString());
    const QString usuario = ini.ReadString(kSecaoGeralIni, kChaveUltimoUsuario, QString());
    const QString servidor = ini.ReadString(kSecaoGeralIni, kChaveUltimoServidor, QString());
    if (tipo == "0"_L1) {
        selecionaTipoBanco(0);
        ui->edtServidor->setText(servidor);
        ui->edtUsuario->setText(usuario);
        ui->cbAlias->setCurrentIndex(-1);
    } else if (tipo == "1"_L1) {
        selecionaTipoBanco(1);
        const int indice = ui->cbAlias->findText(servidor, Qt::MatchFixedString);
        // An alias that is no longer in the list leaves the present selection instead of emptying
        // it.
        if (indice >= 0)
            ui->cbAlias->setCurrentIndex(indice);
        ui->edtUsuario->setText(usuario);
        ui->edtServidor->clear();
    }
}

// Prepares the form for one showing. It must run after FormShow, because the command line
// overrides the values remembered in the ini and the focus then depends on what is still empty.
void TfrmSenha::FormActivate()
{
    // 1. Passwords and branch list cleared.
    ui->edtSenha->clear();
    ui->edtLojara->clear();
    ui->EditFilial->clear();
    // Hiding the button also resets botaoFilial_, by which executaOK knows the first attempt of
    // this showing.
    defineBotaoFilial(false);
    ui->EditFilial->setCurrentIndex(-1);
    autoDropDown_ = false;

    // 2. Nothing remembered from an earlier showing.
    lembradas_ = {kSujeira, kSujeira, kSujeira, kSujeira};

    // 3. The command line, then the focus. The command line fills the first login only: a
    //    user switch shows the form without it, so it does not log the same user in again.
    const QStringList args = argumentosAplicados_ ? QStringList()
                             : argumentosDefinidos_ ? argumentos_
                                                    : QCoreApplication::arguments();
    argumentosAplicados_ = true;
    // Position 0 is the program itself; then come user, server, database password, system password
    // and branch. A missing position reads as an empty string.
    auto arg = [&](int n) { return n < args.size() ? args.at(n) : QString(); };
    // A blank argument leaves the field as it is, so a position can be skipped with an empty text
    // to reach a later one.
    auto aplica = [&](int n, auto &&define) {
        if (!arg(n).trimmed().isEmpty())
            define(arg(n));
    };
    aplica(1, [this](const QString &v) { ui->edtUsuario->setText(v.toUpper()); });
    aplica(2, [this](const QString &v) { ui->edtServidor->setText(v.toUpper()); });
    aplica(3, [this](const QString &v) { ui->edtSenha->setText(v); });
    aplica(4, [this](const QString &v) { ui->edtLojara->setText(v); });
    // This sets text without choosing an item; escolheFilial looks up the matching item during the
    // login.
    aplica(5, [this](const QString &v) { ui->EditFilial->setEditText(v); });
    // The login runs by itself only when all five values were given. One blank among them leaves
    // the form waiting, with the others filled in.
    loginAutomatico_ = !arg(5).trimmed().isEmpty() && !arg(1).trimmed().isEmpty() && !arg(2).trimmed().isEmpty()
                       && !arg(4).trimmed().isEmpty() && !arg(3).trimmed().isEmpty();

    // isVisibleTo asks about the field's own state relative to the form: the server edit is
    // skipped when the alias list has taken its place.
    if (ui->edtServidor->text().isEmpty() && ui->edtServidor->isEnabled() && ui->edtServidor->isVisibleTo(this))
        foca(ui->edtServidor);
    else if (ui->edtUsuario->text().isEmpty())
        foca(ui->edtUsuario);
    else if (ui->edtSenha->text().isEmpty())
        foca(ui->edtSenha);
    else if (ui->edtLojara->text().isEmpty())
        foca(ui->edtLojara);
    else
        foca(ui->EditFilial);

    // 4. The automatic login runs once the form is up, and the form closes after it.
    if (loginAutomatico_) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // fecha follows even when a check stopped the login, so an automatic login never
                // leaves the form waiting; SessaoAberta gives the result. If the login has already
                // closed the form, fecha only sets the result again.
                btnOKClick();
                fecha();
            },
            Qt::QueuedConnection);
    }
}

void TfrmSenha::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Going on would clear the passwords and the branch already typed.
    if (event->spontaneous())
        return;
    // Subtracting the form's own centre turns a centre point into a top-left corner. On a free
    // area of 1920 by 1040, a form of 400 by 300 goes to 760, 370.
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    FormShow();
    FormActivate();
}

// Replaces the process arguments and lets the next showing apply them, even if earlier ones were
// already used. The first entry is skipped like a program name, so the user belongs at index 1.
void TfrmSenha::DefineArgumentos(const QStringList &argumentos)
{
    argumentos_ = argumentos;
    argumentosDefinidos_ = true;
    argumentosAplicados_ = false;
}

// ------------------------------------------------------------------ small actions

void TfrmSenha::rgTipoBancoClick()
{
    const bool oracle = tipoBancoEscolhido() == 0;
    ui->edtServidor->setVisible(oracle);
    ui->cbAlias->setVisible(!oracle);
}

// Gives 0 for Oracle, 1 for PostgreSQL and -1 when neither button is checked; the comparisons with
// 0 in this form treat -1 like PostgreSQL.
int TfrmSenha::tipoBancoEscolhido() const
{
    if (ui->rgTipoBanco_0->isChecked())
        return 0;
    if (ui->rgTipoBanco_1->isChecked())
        return 1;
    return -1;
}

// setChecked emits toggled only on a change, so the handler is called directly as well; otherwise
// the fields could stay wrong when the button was already checked.
void TfrmSenha::selecionaTipoBanco(int indice)
{
    (indice == 0 ? ui->rgTipoBanco_0 : ui->rgTipoBanco_1)->setChecked(true);
    rgTipoBancoClick();
}

// Also the way out for checks that fail after executaOK has opened the session: taking
// SessaoAberta back makes fecha reject.
void TfrmSenha::btnSaiClick()
{
    if (QWidget *foco = focusWidget())
        foco->clearFocus();
    SessaoAberta = false;
    fecha();
}

// done() hides the form and ends its modal loop. On a form that is not visible just the result is
// set, as happens when the automatic login calls this a second time.
void TfrmSenha::fecha()
{
    if (isVisible())
        done(SessaoAberta ? QDialog::Accepted : QDialog::Rejected);
    else
        setResult(SessaoAberta ? QDialog::Accepted : QDialog::Rejected);
}

// A null or disabled control is ignored. The reason given counts as a real leaving in eventFilter,
// so the exit actions of the field that loses the focus still run.
void TfrmSenha::foca(QWidget *controle)
{
    if (controle && controle->isEnabled())
        controle->setFocus(Qt::OtherFocusReason);
}

// Users whose two passwords are equal type one: the database password is copied into the system
// password while that is empty. A value already typed there is not overwritten.
void TfrmSenha::edtSenhaExit()
{
    if (ui->edtLojara->text().isEmpty())
        ui->edtLojara->setText(ui->edtSenha->text());
}

// Tells whether leaving the branch, or Enter on it, may start the login. User and password are
// required, and the system password too except for the user LOJARA: with the system password
// empty, "ana" gives false and "lojara" gives true.
bool TfrmSenha::podeExecutarOK() const
{
    if (ui->edtUsuario->text().isEmpty() || ui->edtSenha->text().isEmpty())
        return false;
    return !(ui->edtLojara->text().isEmpty() && ui->edtUsuario->text().trimmed().toUpper() != "LOJARA"_L1);
}

// Starts the login when the fields allow it; otherwise Enter moves on like Tab.
void TfrmSenha::EditFilialKeyEnter()
{
    if (podeExecutarOK())
        btnOKClick();
    else
        focusNextChild();
}

void TfrmSenha::EditFilialExit()
{
    if (podeExecutarOK())
        btnOKClick();
}

// Besides showing the button, this keeps botaoFilial_, which executaOK reads as "the list has been
// offered in this showing".
void TfrmSenha::defineBotaoFilial(bool visivel)
{
    botaoFilial_ = visivel;
    // The drop-down button is hidden until the branch list is prepared.
    ui->EditFilial->setStyleSheet(visivel ? QString()
                                          : u"QComboBox::drop-down { width: 0px; border: none; }"
                                            "QComboBox::down-arrow { image: none; }"_s);
}

// The edit's text: a typed code, or the three characters left of a chosen item.
QString TfrmSenha::textoFilial() const { return ui->EditFilial->currentText(); }

// The full item text of the chosen branch, whose first three characters are its code. Without a
// chosen item it falls back to what was typed.
QString TfrmSenha::textoExibidoFilial() const
{
    const int indice = ui->EditFilial->currentIndex();
    return indice >= 0 ? ui->EditFilial->itemText(indice) : ui->EditFilial->currentText();
}

// Text in the edit without a list item behind it does not count as a choice.
bool TfrmSenha::filialSelecionada() const { return ui->EditFilial->currentIndex() >= 0; }

// The order of the values must follow the fields of Credenciais, since they are filled by
// position. The branch is not among them, so choosing one keeps the four equal and the next OK
// goes straight on. The server value is the host or the alias, according to the kind.
TfrmSenha::Credenciais TfrmSenha::credenciaisDigitadas() const
{
    return {ui->edtSenha->text(), ui->edtUsuario->text(),
            tipoBancoEscolhido() == 0 ? ui->edtServidor->text() : ui->cbAlias->currentText(), ui->edtLojara->text()};
}

// ------------------------------------------------------------------ keys

bool TfrmSenha::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // Widgets of another window pass through untouched. The combo's open list is a window of its
    // own, so Enter and Esc keep their usual meaning there.
    if (!w || (w != this && w->window() != this))
        return QDialog::eventFilter(watched, event);
    QComboBox *filial = ui->EditFilial;
    // An editable combo delivers events both for itself and for the line edit inside it; either
    // counts as the branch field.
    const bool naFilial = w == filial || filial->isAncestorOf(w);

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        switch (tecla->key()) {
        case Qt::Key_F12:
            btnOKClick();
            // Consuming the key keeps it from travelling on to the parent widgets, which have the
            // same filter and would act on it a second time.
            return true;
        case Qt::Key_Escape:
            btnSaiClick();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (naFilial) {
                EditFilialKeyEnter();
                return true;
            }
            if (auto *botao = qobject_cast<QPushButton *>(w)) {
                botao->click();
                return true;
            }
            // In the other fields Enter moves on like Tab instead of pressing the dialog's default
            // button.
            focusNextChild();
            return true;
        default:
            break;
        }
        break;
    }
    case QEvent::FocusOut: {
        const auto *foco = static_cast<QFocusEvent *>(event);
        // An opening popup or a switch to another window is no leaving of the field; without this
        // test, changing to another program from the branch field could start the login.
        if (foco->reason() == Qt::PopupFocusReason || foco->reason() == Qt::ActiveWindowFocusReason)
            break;
        if (w == ui->edtSenha) {
            edtSenhaExit();
        } else if (w == filial) {
            // The branch list opening is no leaving.
            if (filial->view()->isVisible() || QApplication::activePopupWidget())
                break;
            // Leaving for the buttons: they act themselves.
            QWidget *novo = QApplication::focusWidget();
            if (novo && (novo == filial || filial->isAncestorOf(novo) || novo == ui->btnOK || novo == ui->btnSai))
                break;
            // Also reached when executaOK clears the focus while the branch has it; emOK_ makes
            // that nested OK return at once.
            EditFilialExit();
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Once the branch list is offered, the first click anywhere on the combo opens it (the
        // text part of an editable combo would only place the cursor); Alt+Down opens it too.
        // The list opens when the button is released: opened at the press, the release that
        // follows would reach the list and close it again.
        const auto *clique = static_cast<QMouseEvent *>(event);
        if (naFilial && clique->button() == Qt::LeftButton && autoDropDown_ && filial->count() > 0
            && !filial->view()->isVisible()) {
            // The press is swallowed, so the combo would not get the focus by itself.
            filial->setFocus(Qt::MouseFocusReason);
            abreNoSoltar_ = true;
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *clique = static_cast<QMouseEvent *>(event);
        // The first left release clears the flag wherever it lands, so a press that ended
        // elsewhere cannot open the list later.
        if (abreNoSoltar_ && clique->button() == Qt::LeftButton) {
            abreNoSoltar_ = false;
            if (naFilial && !filial->view()->isVisible())
                filial->showPopup();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ OK

void TfrmSenha::btnOKClick()
{
    // F12, Enter, leaving the branch combo and the automatic login all come here: one at a time.
    if (emOK_)
        return;
    emOK_ = true;
    // Undoes the two locks on every way out, by return or by exception. Without it a refused
    // attempt would leave the button disabled and emOK_ set, and no further OK would run. It
    // stands outside the try, so emOK_ still holds while an error is being shown.
    struct Fim {
        TfrmSenha *form;
        ~Fim()
        {
            form->ui->btnOK->setEnabled(true);
            form->emOK_ = false;
        }
    } fim{this};
    try {
        executaOK();
    } catch (const std::exception &e) {
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
    }
}

// One attempt, from the typed fields to the open session. A refused check normally returns with
// the form still open, so the user can correct a value and press OK again; the steps marked 5 to
// 20 are skipped when the attempt resumes at the branch.
void TfrmSenha::executaOK()
{
    // 1.
    ui->btnOK->setEnabled(false);
    // Clearing the focus sends FocusOut at once, so edtSenhaExit has already copied the password
    // when the empty-field checks below read it. F12 pressed inside the password field depends on
    // this.
    if (QWidget *foco = focusWidget())
        foco->clearFocus();
    // Must be read now: escolheFilial shows the button, and after that the first attempt looks
    // like a later one.
    const bool primeiraTentativa = !botaoFilial_;

    // 2.
    if (ui->edtUsuario->text().trimmed().isEmpty()) {
        ExibeMensagem(u"Informe o usuário!"_s, kAviso, TipoMensagem::Aviso);
        foca(ui->edtUsuario);
        return;
    }
    if (ui->edtSenha->text().isEmpty()) {
        foca(ui->edtSenha);
        return;
    }
    if (ui->edtLojara->text().isEmpty()) {
        foca(ui->edtLojara);
        return;
    }

    // 3.
    LoginIniciado = true;

    // 4. The same four values as the attempt that stopped at the branch choice: straight to
    //    the branch. Any change runs every check again and prepares the branch list anew.
    const Credenciais digitadas = credenciaisDigitadas();
    const bool mesmasCredenciais = digitadas.senha == lembradas_.senha && digitadas.usuario == lembradas_.usuario
                                   && digitadas.servidor == lembradas_.servidor
                                   && digitadas.senhaSistema == lembradas_.senhaSistema;
    // Usuario() compares with UPPER(APEUSU), so the name is raised once here for the lookups.
    const QString usuarioMaiusculo = ui->edtUsuario->text().toUpper();

    if (!mesmasCredenciais) {
        // 5. The database kind.
        if (tipoBancoEscolhido() == 0) {
            AliasLogin = u"LOJARA"_s;
            TipoBancoLogin = 0;
            siglaTipo_ = u"ORA"_s;
        } else {
            AliasLogin = ui->cbAlias->currentText();
            TipoBancoLogin = 1;
            siglaTipo_ = u"PGSQL"_s;
        }
        // Alias and kind must be set before conectaGeral, which builds its connection data from
        // them.
        DefineTipoBanco(TipoBancoLogin);

        // 6. The shared database.
        if (!conectaGeral())
            return;

        // Without pass phrases no access row can be signed.
        try {
            // The key itself is not used here; the call only finds out whether it can be had
            // before registraAcessoGeral needs it.
            ChaveAssinatura(0);
        } catch (const ESigningError &) {
            frmMenu->DBGeral().Close();
            ExibeMensagem(kMensagemSemChavesAssinatura, kErro, TipoMensagem::Erro);
            return;
        }

        // 7. The access of the shared database.
        if (!registraAcessoGeral())
            return;

        // 8. The session connection.
        if (frmConexaoSemBde)
            frmConexaoSemBde->deleteLater();
        // The explicit assignment matters: the old form lives on until the event loop deletes it,
        // and the constructor takes the global pointer only when that is null. Once the pointer
        // names the new form, the old destructor leaves it alone.
        frmConexaoSemBde = new TfrmConexaoSemBde();
        // ServidorConexao and BancoConexao go in with the last known values and may come back
        // changed to those that worked. The branch text selects the TD_FIL row; when empty, the
        // installation's own branch is used.
        if (!frmConexaoSemBde->ConectaSemBDE(ServidorConexao, BancoConexao, TipoBancoLogin, ui->edtUsuario->text(),
                                             ui->edtSenha->text(), textoFilial())) {
            ShowMessageBox(u"Não foi possível estabelecer conexão com o banco via BDE."_s, kErro,
                           mb::OK | mb::ICONERROR);
            return;
        }

        // 9. Versions.
        if (!confereVersoes())
            return;

        // 10. A database administrator who is not the owner is asked (Oracle only: the
        //     statement is empty on PostgreSQL).
        if (usuarioMaiusculo != DonoBanco(true)) {
            try {
                Query &uso = UsoGeral();
                uso.Close();
                uso.SQL().Clear();
                const QString papel = SQLPapelDBA(ui->edtUsuario->text());
                if (!papel.isEmpty()) {
                    uso.SQL().Add(papel);
                    uso.Open();
                    if (!uso.IsEmpty()) {
                        const int resposta = ExibeMensagem(
                            u"Você possui privilégios de DBA, porém não é o proprietário dos objetos do Lojara Plus. "
                            "Isso poderá provocar problemas de desempenho do aplicativo. Recomenda-se que você "
                            "acesse esse aplicativo como proprietário ou como usuário comum."_s
                                + u"\r"_s + u"Deseja prosseguir mesmo assim?"_s,
                            u"Confirmação"_s, TipoMensagem::Pergunta);
                        // Any answer but No goes on. No closes the shared database, and since
                        // lembradas_ is not yet updated the next OK runs the whole chain again.
                        if (resposta == mb::IDNO) {
                            uso.Close();
                            frmMenu->DBGeral().Close();
                            return;
                        }
                    }
                    uso.Close();
                }
            } catch (const std::exception &) {
                // the question is advice only
            }
        }

        // 11.
        AtivaTraceSQL();

        // 12. The control tables.
        Query &configuracao = frmMenu->Configuracao();
        Query &filialCorrente = frmMenu->FilialCorrente();
        try {
            // Closed first because an earlier attempt may have left it open for another name. From
            // here it stays open until montaIDFCFG has read from it.
            Usuario().Close();
            Usuario().ParamByName(u"Nome"_s).SetAsString(usuarioMaiusculo);
            Usuario().Open();
            if (!configuracao.Active())
                configuracao.Open();
            if (!filialCorrente.Active())
                filialCorrente.Open();
        } catch (const std::exception &e) {
            ExibeMensagem(u"Não foi possível abrir tabelas de controle:"_s + kQuebra + ExceptionText(e), kErro,
                          TipoMensagem::Erro);
            return;
        }

        // 13.
        FilialTrabalho = filialCorrente.FieldByName(u"CODLOJ"_s).AsString();
        // nomemp_, like siglaTipo_ and verbas_, is a member because an OK that resumes at the
        // branch skips this block, while montaIDFCFG still needs the values. FilialTrabalho holds
        // the installation's branch only until a branch is chosen.
        nomemp_ = configuracao.FieldByName(u"NOMEMP"_s).AsString();
        frmMenu->setWindowTitle(tituloSistema_ + u" - "_s + nomemp_);
        filialCorrente.Close();
        configuracao.Close();

        Query &usuario = Usuario();
        // 14.
        if (usuario.IsEmpty()) {
            ExibeMensagem(u"Usuário não tem acesso ao "_s + tituloSistema_ + u"."_s, kAviso, TipoMensagem::Aviso);
            foca(ui->edtSenha);
            return;
        }
        // A name two users answer to (an installation whose users the upgrade could not yet
        // tell apart, db/schema/051) names nobody: neither of them gets in by it.
        if (usuario.RecordCount() > 1) {
            ExibeMensagem(u"Mais de um usuário responde pelo nome \"%1\": o acesso por ele fica bloqueado até que o "
                          u"administrador dê a cada um o seu apelido."_s.arg(usuarioMaiusculo.trimmed()),
                          kAviso, TipoMensagem::Aviso);
            foca(ui->edtUsuario);
            return;
        }
        // 15.
        if (usuario.FieldByName(u"SIGNAT"_s).AsInteger() < 0) {
            ExibeMensagem(u"Usuário inativo não pode acessar o "_s + tituloSistema_ + u"."_s, kAviso,
                          TipoMensagem::Aviso);
            foca(ui->edtSenha);
            return;
        }
        // 16.
        if (SistemaEmManutencao()) {
            foca(ui->edtSenha);
            return;
        }
        const QString dono = DonoBanco();
        const QString apeusu = usuario.FieldByName(u"APEUSU"_s).AsString();
        const QString permis = usuario.FieldByName(u"PERMIS"_s).AsString();
        // Permissions count from 1 and a string too short means not granted: with "SNS",
        // permissions 1 and 3 are held, 2 and 4 are not.
        auto temPermissao = [&](int n) { return permis.size() >= n && permis.at(n - 1) == u'S'; };
        // 17.
        if (apeusu.toUpper() != dono && !temPermissao(307)) {
            ExibeMensagem(u"Usuário não tem acesso ao "_s + tituloSistema_ + u"."_s, kAviso, TipoMensagem::Aviso);
            foca(ui->edtSenha);
            return;
        }
        // 18. The branch typed when OK started may be an inactive one only with permission 258.
        if (apeusu.toUpper() != dono && !temPermissao(258) && filialDesativada(textoFilial())) {
            ExibeMensagem(u"Usuário não tem permissão [258] - Logar em filial desativada "_s, kAviso,
                          TipoMensagem::Aviso);
            foca(ui->edtSenha);
            return;
        }
        // 19.
        if (usuarioMaiusculo.trimmed() != dono && !confereSenhaSistema())
            return;

        // 20. The branch.
        if (!escolheFilial(primeiraTentativa))
            return;
    }

    // A resumed OK comes straight here from the comparison of the typed values.
    if (!filialSelecionada()) {
        ExibeMensagem(u"É obrigatória a indicação do local de trabalho!"_s, kAviso, TipoMensagem::Aviso);
        ui->EditFilial->setCurrentIndex(-1);
        foca(ui->EditFilial);
        return;
    }

    // 21.
    FilialTrabalho = ValorComboDominio(ui->EditFilial);

    // 22.
    Query &usuario = Usuario();
    // Normally still open from the control tables step; it is closed again when Usuario() had to
    // move it to another connection.
    if (!usuario.Active()) {
        usuario.ParamByName(u"Nome"_s).SetAsString(usuarioMaiusculo);
        usuario.Open();
    }

    // 23. Permissions: the owner holds all of them.
    const QString dono = DonoBanco();
    const QString apeusu = usuario.FieldByName(u"APEUSU"_s).AsString();
    const QString permis = usuario.FieldByName(u"PERMIS"_s).AsString();
    // Both the name typed and the name stored must be the owner's before all permissions are
    // given.
    const bool ehDono = apeusu.toUpper() == dono && ui->edtUsuario->text().trimmed().toUpper() == dono;
    // Bit n - 1 holds permission n, so testBit(257) below asks for permission 258 and testBit(115)
    // for 116.
    PermissoesSessao = QBitArray(NumeroPermissoes);
    for (int n = 1; n <= NumeroPermissoes; ++n)
        PermissoesSessao.setBit(n - 1, ehDono || (permis.size() >= n && permis.at(n - 1) == u'S'));

    // The branch actually chosen (also one picked from the list after "Indique o local de
    // trabalho!") may be an inactive one only with permission 258.
    if (!ehDono && !PermissoesSessao.testBit(257) && filialDesativada(FilialTrabalho)) {
        ExibeMensagem(u"Usuário não tem permissão [258] - Logar em filial desativada "_s, kAviso, TipoMensagem::Aviso);
        foca(ui->EditFilial);
        return;
    }

    // 24. One session per user, unless permission 116.
    if (!PermissoesSessao.testBit(115) && UsuarioJaConectado(usuarioMaiusculo)) {
        foca(ui->edtUsuario);
        return;
    }

    // 25. The session values.
    const QString patndb = usuario.FieldByName(u"PATNDB"_s).AsString().trimmed();
    // A user without a folder of their own gets "Consultas" under the program's folder.
    PastaConsultasBI = patndb.isEmpty() ? PastaExecutavel() + u"Consultas"_s : patndb;
    UsuarioFilial = usuario.FieldByName(u"FILUSU"_s).AsString();
    UsuarioCodigo = usuario.FieldByName(u"CODUSU"_s).AsString();
    UsuarioApelido = apeusu;
    UsuarioFilialAtiva = usuario.FieldByName(u"FILATV"_s).AsString();
    UltimoTipoBanco = QString::number(tipoBancoEscolhido());
    // Holds the host for Oracle and the alias name for PostgreSQL, the same two meanings FormShow
    // gives the server key of the ini.
    ServidorLogin = UltimoTipoBanco == "0"_L1 ? ui->edtServidor->text().toUpper() : ui->cbAlias->currentText().toUpper();
    UsuarioSenha = ui->edtSenha->text();

    // 26. The branch's name and company number in the caption.
    const QString exibido = textoExibidoFilial();
    Filial().Close();
    // The branch code is the first three characters of the displayed item.
    Filial().ParamByName(u"FILIAL"_s).SetAsString(exibido.left(3));
    Filial().Open();
    const QString nomfil = Filial().IsEmpty() ? QString() : Filial().FieldByName(u"NOMFIL"_s).AsString();
    const QString cgcfil = Filial().IsEmpty() ? QString() : Filial().FieldByName(u"CGCFIL"_s).AsString();
    Filial().Close();
    const QString cnpj = FormataCNPJ(cgcfil);
    // When FormataCNPJ gives nothing, its separator is left out as well.
    frmMenu->setWindowTitle(tituloSistema_ + u" - "_s + nomfil + (cnpj.isEmpty() ? QString() : u" - "_s + cnpj));

    // 27. The status bar.
    frmMenu->DefinePainelStatus(6, exibido.left(3), u"Unidade "_s + exibido);
    // Passes the panel's present hint back, so that only its text changes.
    frmMenu->DefinePainelStatus(7, UsuarioApelido, frmMenu->DicaPainelStatus(7));
    frmMenu->DefinePainelStatus(8, nomfil, u"Nome da Filial"_s);
    frmMenu->DefinePainelStatus(9, u"Versão: "_s + TagVersao, u"Versão do Sistema"_s);

    // 28.
    SessaoAberta = true;
    // SessaoAberta is already true while the last checks run, so those that fail below must leave
    // through btnSaiClick and not through a plain return.
    DefineParametrosConexaoLogin(SharedDatabase().Params());

    // 29.
    apagaArquivosTemporarios();

    // 30. The version line of the reports.
    frmMenu->Configuracao().Close();
    frmMenu->FilialCorrente().Close();
    // Must come before the user query is closed, because it reads APEUSU from it.
    montaIDFCFG();
    usuario.Close();

    // 31.
    if (!VersaoBancoCompativel()) {
        btnSaiClick();
        return;
    }
    // 32.
    if (SessaoAberta && !VerificaObjetosInvalidos(usuarioMaiusculo.trimmed() == dono)) {
        btnSaiClick();
        return;
    }
    // 33.
    VerificaEstatisticas(true);
    fecha();
}

// True only for a branch that exists and has FILATI = "F". An unknown or empty code gives false,
// so other checks must deal with it. The query is left closed.
bool TfrmSenha::filialDesativada(const QString &codigo)
{
    Filial().Close();
    Filial().ParamByName(u"FILIAL"_s).SetAsString(codigo);
    Filial().Open();
    const bool desativada = !Filial().IsEmpty() && Filial().FieldByName(u"FILATI"_s).AsString() == "F"_L1;
    Filial().Close();
    return desativada;
}

// Closes whatever connection was open before trying the new one, so a failed attempt leaves none
// behind. The result is the connection's own state, read after any error has been shown.
bool TfrmSenha::conectaGeral()
{
    Connection &geral = frmMenu->DBGeral();
    geral.Close();
    const QString servidor = ui->edtServidor->text();
    // An empty server field, as with PostgreSQL, keeps the earlier ServidorInformado.
    if (!servidor.isEmpty())
        ServidorInformado = servidor;
    try {
        // The connection data are built inside the try, so an alias that is not registered is also
        // reported, as a server not found.
        geral.Open(ParametrosConexaoGeral(TipoBancoLogin, AliasLogin, servidor, ui->edtUsuario->text(),
                                          ui->edtSenha->text()));
    } catch (const Exception &e) {
        const FalhaConexao falha = ClassificaFalhaConexao(e);
        ExibeMensagem(MensagemFalhaConexao(falha, e.Message()), kAtencao, TipoMensagem::Aviso);
        // Only wrong credentials send the user back to the name; the other failures cannot be
        // cured in that field.
        if (falha == FalhaConexao::UsuarioSenha)
            foca(ui->edtUsuario);
    }
    return geral.Connected();
}

// Registers this program's access on the shared database, which must be open. An EDLLError ends
// the process and any other error closes the form; both roll back first.
bool TfrmSenha::registraAcessoGeral()
{
    Connection &geral = frmMenu->DBGeral();
    try {
        if (!geral.InTransaction())
            geral.StartTransaction();
        RegistraAcesso(NomeUsuarioWindows(), NomeComputador(), ObtemVersaoSistema(), NomeSistema, nullptr, 5, false,
                       u"T"_s, nullptr);
        // The commit must precede ConectaSemBDE: it compares the open access row as seen through
        // both connections, and another connection does not see uncommitted rows.
        geral.Commit();
        return true;
    } catch (const EDLLError &e) {
        if (geral.InTransaction())
            geral.Rollback();
        LoginIniciado = false;
        ExibeMensagem(e.Message(), kAviso, TipoMensagem::Aviso);
        encerraProcesso(0);
        // Reached when a replacement for the process exit returned; the login must then stop here.
        return false;
    } catch (const std::exception &e) {
        if (geral.InTransaction())
            geral.Rollback();
        LoginIniciado = false;
        ExibeMensagem(u"Falha ao carregar dados para a tabela de identificação."_s + kQuebra + ExceptionText(e),
                      kErro, TipoMensagem::Erro);
        btnSaiClick();
        return false;
    }
}

// Compares the program with the database and reports the first mismatch found: base version, then
// detail, then customised version, then the session support. Any exception while reading counts as
// a refusal. verbas_ is filled on the way for montaIDFCFG.
bool TfrmSenha::confereVersoes()
{
    QString &verbas = verbas_;
    QString mensagem;
    try {
        Query &filialCorrente = frmMenu->FilialCorrente();
        filialCorrente.Close();
        filialCorrente.Open();
        FilialInstalacao = filialCorrente.FieldByName(u"CODLOJ"_s).AsString();
        verbas = filialCorrente.FieldByName(u"VERBAS"_s).AsString();
        const QString verdet = filialCorrente.FieldByName(u"VERDET"_s).AsString();
        const QString verper = filialCorrente.FieldByName(u"VERPER"_s).AsString();
        const QString duasLinhas = kQuebra + kQuebra;
        // Different releases on the same base version give a warning, and the login goes on.
        if (verbas == VersaoBaseSistema && NumeroRelease() != ReleaseBase()) {
            ExibeMensagem(u"Release do sistema (%1) está diferente da base de dados (%2).%3Faça a atualização."_s.arg(
                              QString::number(NumeroRelease()), QString::number(ReleaseBase()), duasLinhas),
                          kAviso, TipoMensagem::Aviso);
        }
        // Compared as numbers, because as text "9" would come after "10". A text that is no number
        // converts to 0.
        const int base = verbas.toInt();
        const int sistema = VersaoBaseSistema.toInt();
        if (base > sistema)
            mensagem = u"Versão da base de dados (%1) maior que a configurada para o sistema (%2).%3Faça o \"upgrade\" do Lojara para continuar."_s
                           .arg(verbas, VersaoBaseSistema, duasLinhas);
        else if (base < sistema)
            mensagem = u"Versão configurada para o sistema (%1) maior que a da base (%2).%3Entre em contato com o administrador do banco de dados para que ele faça a atualização."_s
                           .arg(VersaoBaseSistema, verbas, duasLinhas);
        else if (verdet != PrefixoVersao)
            mensagem = u"Detalhe da versão configurada para o sistema (%1) é diferente da base (%2).%3Utilize a versão correta do Lojara para continuar."_s
                           .arg(PrefixoVersao, verdet, duasLinhas);
        else if (verper != SufixoVersao)
            mensagem = u"Versão personalizada configurada para o sistema (%1) é diferente da base (%2).%3Utilize a versão correta do Lojara para continuar."_s
                           .arg(SufixoVersao, verper, duasLinhas);
        else if (!SessaoBDEDisponivel())
            mensagem = u"O banco de dados precisa ser atualizado para utilizar esta release."_s;
        filialCorrente.Close();
    } catch (const std::exception &) {
        ShowMessageBox(u"Falha na checagem das filiais!"_s, kErro, mb::OK | mb::ICONERROR);
        return false;
    }
    if (mensagem.isEmpty())
        return true;
    ExibeMensagem(mensagem, kAviso, TipoMensagem::Aviso);
    foca(ui->edtUsuario);
    return false;
}

// Checks the system password against the row Usuario() has open. A filled CSENHA decides alone; an
// empty one means the user still has the two older digests, which are checked and then replaced.
bool TfrmSenha::confereSenhaSistema()
{
    Query &usuario = Usuario();
    const QString senha = ui->edtLojara->text();
    const QString csenha = usuario.FieldByName(u"CSENHA"_s).AsString().trimmed();
    if (!csenha.isEmpty()) {
        if (csenha == DigestParaHex(MD5Texto(senha)))
            return true;
        ExibeMensagem(u"Senha de acesso ao "_s + tituloSistema_ + u" inválida!"_s, kAviso, TipoMensagem::Aviso);
        foca(ui->edtLojara);
        return false;
    }

    // Legacy digests: the password is stored again with the current digest.
    const QString filusu = usuario.FieldByName(u"FILUSU"_s).AsString();
    const QString codusu = usuario.FieldByName(u"CODUSU"_s).AsString();
    const QString aparada = senha.trimmed();
    const QString senha1 = usuario.FieldByName(u"SENHA1"_s).AsString().trimmed();
    const QString senha2 = usuario.FieldByName(u"SENHA2"_s).AsString().trimmed();
    // Both older digests must match, each computed from the user's branch and code with its own
    // number, 1 or 2.
    if (CodificaSenha(filusu, codusu, 1, aparada) != senha1 || CodificaSenha(filusu, codusu, 2, aparada) != senha2) {
        ExibeMensagem(u"Senha de acesso ao "_s + tituloSistema_ + u" não confere com a do banco de dados!"_s, kAviso,
                      TipoMensagem::Aviso);
        foca(ui->edtLojara);
        return false;
    }
    const QString apeusu = usuario.FieldByName(u"APEUSU"_s).AsString();
    if (SenhaExpirada(apeusu) && !ValidaPoliticaSenha(apeusu, senha, senha).isEmpty())
        return true;   // the forced password change asks for a new one
    QString erro;
    AlteraSenha(apeusu, aparada, erro);
    // A failure to store the new digest is shown but does not refuse the login: the password has
    // already been proved right.
    if (!erro.isEmpty())
        ExibeMensagem(erro, kAviso, TipoMensagem::Aviso);
    return true;
}

// Settles the branch and returns false only when the user still has to pick one. A user with
// FILATV is put in that branch; one without may work in any.
bool TfrmSenha::escolheFilial(bool primeiraTentativa)
{
    QComboBox *combo = ui->EditFilial;
    // 1. A branch typed before the first attempt of this showing.
    bool semFilialDigitada = true;
    // Done on the first attempt only. The typed text becomes a quoted condition, and exactly one
    // hit counts as the choice; otherwise the steps below fill the list again.
    if (primeiraTentativa && !combo->currentText().trimmed().isEmpty()) {
        PreencheComboDominioFiltro(combo, kListaFiliais, u"CODFIL = "_s + QuotedStr(combo->currentText()));
        if (combo->count() == 1) {
            combo->setCurrentIndex(0);
            semFilialDigitada = false;
        }
    }

    // 2.
    defineBotaoFilial(true);
    autoDropDown_ = true;
    // Read before the list is filled again below, which replaces what the combo shows.
    const QString anterior = textoExibidoFilial();

    const QString filatv = Usuario().FieldByName(u"FILATV"_s).AsString();
    if (filatv.trimmed().isEmpty()) {
        // 3. Any branch: remembered, so the next OK with the same values comes straight here.
        lembradas_ = credenciaisDigitadas();
        if (semFilialDigitada) {
            PreencheComboDominio(combo, kListaFiliais);
            // A single branch leaves nothing to ask, and an automatic login takes the first one
            // instead of stopping at the question.
            if (combo->count() == 1 || (loginAutomatico_ && combo->count() > 0)) {
                combo->setCurrentIndex(0);
            } else {
                ExibeMensagem(u"Indique o local de trabalho!"_s, kAviso, TipoMensagem::Aviso);
                combo->setCurrentIndex(-1);
                foca(combo);
                // The four values were remembered above, so the next OK with them unchanged
                // resumes at the chosen branch.
                return false;
            }
        }
    } else {
        // 4. The user's own branch.
        PreencheComboDominioFiltro(combo, kListaFiliais, u"CODFIL = "_s + QuotedStr(filatv));
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
        const QString permitido = textoExibidoFilial();
        // A warning, not a refusal: the login continues in the permitted branch.
        if (anterior != permitido) {
            ExibeMensagem(u"Usuário não tem acesso neste local de trabalho - "_s + anterior + u"\n\r"_s
                              + u"Local permitido - "_s + permitido,
                          kAviso, TipoMensagem::Aviso);
        }
    }
    return true;
}

void TfrmSenha::apagaArquivosTemporarios()
{
    // Only the user's own temporary folder: the system's is shared by every user.
    const QString pasta = PastaTemporaria();
    if (pasta.isEmpty())
        return;
    // UsuarioCodigo must already be set. The code is padded with zeros to three characters, so
    // user 7 gives "$007*"; a longer code is not cut.
    const QString mascara = u"$"_s + UsuarioCodigo.trimmed().rightJustified(3, u'0') + u"*"_s;
    QDir dir(pasta);
    const QStringList arquivos = dir.entryList({mascara}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The result is not looked at: a file that cannot be deleted stays, and the loop goes on.
    for (auto it = arquivos.crbegin(); it != arquivos.crend(); ++it)
        QFile::remove(dir.filePath(*it));
}

// Prepares, but does not open, the one-row query with version, company, user and branch. It needs
// Usuario() open and FilialTrabalho already set to the chosen branch.
void TfrmSenha::montaIDFCFG()
{
    const QString &siglaTipo = siglaTipo_;
    const QString &verbas = verbas_;
    const QString &nomemp = nomemp_;
    // The values are bound: a company name with an apostrophe is just a name.
    Query &idfcfg = DUMMY->IDFCFG();
    idfcfg.Close();
    idfcfg.SQL().Clear();
    // The casts give the bound values a type and a width; a bare parameter in a select list has
    // neither.
    idfcfg.SQL().Add(u"SELECT CAST(:VERSAO AS VARCHAR(60)) AS VERSAO, CAST(:VEREXE AS VARCHAR(20)) AS VEREXE,"_s);
    idfcfg.SQL().Add(u"       CAST(:VERBAS AS VARCHAR(30)) AS VERBAS, CAST(:NOMEMP AS VARCHAR(100)) AS NOMEMP,"_s);
    idfcfg.SQL().Add(u"       CAST(:APEUSU AS VARCHAR(30)) AS APEUSU, CAST(:CODFIL AS VARCHAR(3)) AS CODFIL FROM DUAL"_s);
    // With siglaTipo "PGSQL" and verbas "12" the text is VersaoSistema followed by "/PGSQL-12".
    idfcfg.ParamByName(u"VERSAO"_s).SetAsString(VersaoSistema + u'/' + siglaTipo + u'-' + verbas);
    idfcfg.ParamByName(u"VEREXE"_s).SetAsString(VersaoSistema);
    idfcfg.ParamByName(u"VERBAS"_s).SetAsString(siglaTipo + u'-' + verbas);
    idfcfg.ParamByName(u"NOMEMP"_s).SetAsString(nomemp);
    idfcfg.ParamByName(u"APEUSU"_s).SetAsString(Usuario().FieldByName(u"APEUSU"_s).AsString());
    idfcfg.ParamByName(u"CODFIL"_s).SetAsString(FilialTrabalho);
}

// Registers how to create the two login forms, under the same names their constructors set as
// object names; no form is created here.
void RegistraFormulariosLogin()
{
    RegistraFormulario(u"frmSenha"_s, [](QWidget *parent) { return new TfrmSenha(parent); });
    RegistraFormulario(u"frmConexaoSemBde"_s, [](QWidget *parent) { return new TfrmConexaoSemBde(parent); });
}
