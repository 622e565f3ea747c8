/*
 * Loads the BI engine's library, turns a folder tree of query files into menu items and passes a
 * clicked file to the engine. The state common to all instances sits in one Motor, reached through
 * motor(): library, function pointers, accepted version and last built option items. The
 * constructor loads and checks the library, the setters then supply menu, folder, user and
 * database, and MontaMenu must follow them because Verifica rejects missing values. A click goes
 * through ExecutaConsulta, which connects on demand and adds the flags of OpcoesConsulta. The
 * destructor disconnects, and the last instance holding the library gives it up.
 */
#include "shell/biobject.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_ini.h"
#include "platform/answerer.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "shell/ljfprinc_sessao.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

extern "C" {
using FnObtemVersao = int (*)();
using FnSemArgumentos = void (*)();
using FnObtemFileIni = const char *(*)();
using FnConnect = void (*)(const char *, const char *, const char *, const char *, const char *,
                           const char *, unsigned char);
using FnConnected = unsigned char (*)();
using FnMenuClick = void (*)(const char *, const char *, int, int, int, int, int);
}

const QString kChaveBiblioteca = u"BI/Biblioteca"_s;
// Both headers go through CenteredText, which widens them with underscores to the longest query
// title of their menu.
const QString kCabecalhoPersonalizados = u"_  Personalizados _"_s;
const QString kCabecalhoModelos = u"_ Modelos _"_s;

// Option flags of MenuClick.
constexpr int kFlagAjustarPalavra = 4;
// These flags do not share the values of TndOpcao: ndoDifMaiusculaDeMinuscula is 2 there and 8
// here. OpcoesConsulta therefore translates option by option, and the enum must not be passed to
// the engine directly.
constexpr int kFlagDifMaiuscula = 8;
constexpr int kFlagTotaisColVirtual = 16;
constexpr int kFlagSepararPalavras = 32;
constexpr int kFlagCancelarConsultas = 64;

// The engine and what the instances share: the library's functions, the accepted version, and
// the option and about items of the last build.
struct Motor {
    // Loaded once for all instances and released with the last of them (QLibrary objects of
    // one file share one load, so the instances count their own uses).
    std::unique_ptr<QLibrary> biblioteca;
    // Counts only instances that got past loading; each of them has usaBiblioteca_ set, so the
    // destructor takes off exactly what was added.
    int instancias = 0;         // instances holding the library
    bool carregada = false;     // the last construction had the library
    // Becomes true only after every function pointer below is stored, so code that has passed
    // Verifica may call them without a null test.
    bool versaoAceita = false;

    // Null until a library has passed both the version and the function checks, and null again
    // once the last holder is gone, when the addresses may no longer be valid.
    FnObtemVersao obtemVersao = nullptr;
    FnSemArgumentos prepareAmbiente = nullptr;
    FnObtemFileIni obtemFileIni = nullptr;
    FnConnect connect = nullptr;
    FnConnected connected = nullptr;
    FnMenuClick menuClick = nullptr;
    FnSemArgumentos disconnect = nullptr;
    FnSemArgumentos abrirConfiguracoes = nullptr;
    FnSemArgumentos sobreLojaraBI = nullptr;

    // The option items of the last build and the instance that built them.
    QPointer<QAction> totais, difMaiuscula, cancelar, ajustar, separar;
    // The instance whose settings file and user section receive the choices, even when the click
    // comes from another instance's menu.
    QPointer<TLojaraBI> dono;
    // Every option item of every build still in a menu: a choice made in one menu is the
    // choice of all of them.
    QList<QPointer<QAction>> todasOpcoes;
    QList<QPointer<QAction>> sobre;

    // The pointers are QPointers and turn null when a menu is destroyed with its items;
    // OpcoesConsulta then falls back to the instance's own Opcoes.
    bool temOpcoes() const { return totais && difMaiuscula && cancelar && ajustar && separar; }
    void esqueceFuncoes()
    {
        obtemVersao = nullptr;
        prepareAmbiente = nullptr;
        obtemFileIni = nullptr;
        connect = nullptr;
        connected = nullptr;
        menuClick = nullptr;
        disconnect = nullptr;
        abrirConfiguracoes = nullptr;
        sobreLojaraBI = nullptr;
    }
};

Motor &motor()
{
    static Motor m;
    return m;
}

bool cancelavel(TBancoDados tipo) { return tipo == bdOracle || tipo == bdSQLServer; }

QString comBarra(const QString &pasta)
{
    return pasta.endsWith(u'/') ? pasta : pasta + u'/';
}

void aviso(const QString &texto) { ShowMessageBox(texto, u"Aviso"_s, mb::ICONWARNING | mb::OK); }

// Removes an item from its menu and frees it (a sub-menu with everything under it).
void liberaItem(QMenu *menu, QAction *item)
{
    // Deleting the sub-menu also deletes its menu action, which is this very item; the QPointer
    // notices that and prevents a second delete below.
    QPointer<QAction> vivo(item);
    if (QMenu *sub = item->menu<QMenu *>())
        delete sub;   // its menu action goes with it
    if (vivo) {
        menu->removeAction(vivo);
        delete vivo.data();
    }
}

// Runs a click, reporting its exception the way the program reports any other.
template <typename F>
void comTratamento(F &&acao)
{
    // Exceptions must not travel out of a slot into Qt's event loop, so the click's failures, such
    // as the messages of Verifica, end here.
    try {
        acao();
    } catch (const std::exception &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

} // namespace

const QString TLojaraBI::MsgNaoCarregou =
    u"Incapaz de carregar o Lojara BI na memória."_s + u'\n' + u"Arquivo LojaraBI.dll não foi encontrado."_s;
const QString TLojaraBI::MsgSemEstrutura = u"Não foi encontrado estrutura de arquivos a partir de:"_s;
const QString TLojaraBI::MsgConsultaAberta =
    u"Já existe uma consulta do Lojara BI aberta, para executar uma nova consulta primeiro finalize-a."_s;
const QString TLojaraBI::ClasseJanelaConsulta = u"TfrmClass"_s;

QString CenteredText(const QString &text, QChar fill, int width)
{
    // The text is trimmed before it is measured, and an odd leftover goes to the right: "_ Modelos
    // _" has 11 characters, so a width of 16 leaves 5, giving 2 fill characters before and 3
    // after.
    const QString t = text.trimmed();
    const int falta = width - int(t.size());
    if (falta <= 0)
        return t;
    const int antes = falta / 2;
    return QString(antes, fill) + t + QString(falta - antes, fill);
}

// ---------------------------------------------------------------- life cycle

TLojaraBI::TLojaraBI(QObject *owner) : QObject(owner)
{
    // carregaBiblioteca only ever turns this flag on, so it must be cleared first; a failed check
    // then leaves it off for all instances.
    motor().versaoAceita = false;
    carregaBiblioteca();
}

TLojaraBI::~TLojaraBI()
{
    // Desconecta runs Verifica, so a property never set, or a menu already destroyed, also lands
    // in the catch. The connection belongs to the engine, not to the instance: the surviving
    // instances lose it too and reconnect at their next query click.
    Motor &m = motor();
    bool desconectou = false;
    try {
        Desconecta();
        desconectou = true;
    } catch (const std::exception &) {
        // not disconnected: the library stays loaded
    }
    // Without a clean disconnect, unload is skipped and only the QLibrary object is freed, which
    // leaves the code mapped in the process. The pointers are forgotten either way, and a later
    // instance loads afresh because the count is zero.
    if (usaBiblioteca_ && --m.instancias == 0) {
        if (desconectou)
            m.biblioteca->unload();
        m.biblioteca.reset();
        m.esqueceFuncoes();
        m.carregada = false;
        m.versaoAceita = false;
    }
}

QString TLojaraBI::NomeBiblioteca()
{
    // A missing key reads as an empty text, and trimming makes a key of blanks count as no engine
    // as well.
    return ConfiguracaoPrograma()->value(kChaveBiblioteca).toString().trimmed();
}

bool TLojaraBI::Instalado() { return !NomeBiblioteca().isEmpty(); }

bool TLojaraBI::BibliotecaCarregada() { return motor().carregada; }
bool TLojaraBI::VersaoAceita() { return motor().versaoAceita; }

void TLojaraBI::carregaBiblioteca()
{
    Motor &m = motor();
    // Only the first holder loads the library; later instances skip to the version check and run
    // it again on the library already in memory.
    if (m.instancias == 0) {
        const QString nome = NomeBiblioteca();
        if (nome.isEmpty()) {
            // no BI engine installed: nothing to load and nothing to say
            m.carregada = false;
            return;
        }
        // Kept in a local until it proves usable, so every failing path frees it and the Motor is
        // left without a library.
        auto lib = std::make_unique<QLibrary>();
        bool carregou = false;
        // A relative name is first looked for beside the program.
        if (QFileInfo(nome).isRelative()) {
            lib->setFileName(ProgramFolder() + nome);
            carregou = lib->load();
        }
        // An absolute name gets its first attempt here; a relative one not found beside the
        // program is now left to the system's library search.
        if (!carregou) {
            lib->setFileName(nome);
            carregou = lib->load();
        }
        // A library that loads but lacks ObtemVersao is treated as not found, which also
        // guarantees that the version call below has a function to call.
        if (carregou && !lib->resolve("ObtemVersao")) {
            lib->unload();
            carregou = false;
        }
        if (!carregou) {
            m.carregada = false;
            aviso(MsgNaoCarregou);
            return;
        }
        m.biblioteca = std::move(lib);
    }
    // Counted before the version is checked: a library of another version remains held, and the
    // destructor must release it like an accepted one.
    ++m.instancias;
    usaBiblioteca_ = true;
    m.carregada = true;

    auto obtemVersao = reinterpret_cast<FnObtemVersao>(m.biblioteca->resolve("ObtemVersao"));

    const int versao = obtemVersao();
    // carregada stays true on this path, so Verifica later reports an incompatible version and not
    // a missing file.
    if (versao != VersaoEsperada) {
        aviso(u"Versão da DLL: "_s + QString::number(versao) + u" é diferente do esperado: "_s
              + QString::number(VersaoEsperada));
        return;
    }
    auto busca = [&m](const char *nome) { return m.biblioteca->resolve(nome); };
    auto prepare = reinterpret_cast<FnSemArgumentos>(busca("PrepareAmbiente"));
    auto fileIni = reinterpret_cast<FnObtemFileIni>(busca("ObtemFileIni"));
    auto connect = reinterpret_cast<FnConnect>(busca("Connect"));
    auto connected = reinterpret_cast<FnConnected>(busca("Connected"));
    auto menuClick = reinterpret_cast<FnMenuClick>(busca("MenuClick"));
    auto disconnect = reinterpret_cast<FnSemArgumentos>(busca("Disconnect"));
    auto configuracoes = reinterpret_cast<FnSemArgumentos>(busca("AbrirConfiguracoes"));
    auto sobre = reinterpret_cast<FnSemArgumentos>(busca("SobreLojaraBI"));
    // A library of the right version without every function is not one this program can use:
    // the version stays refused.
    if (!prepare || !fileIni || !connect || !connected || !menuClick || !disconnect || !configuracoes || !sobre)
        return;
    // Stored together after the whole set was found, so the Motor never holds a partial mix of
    // functions.
    m.obtemVersao = obtemVersao;
    m.prepareAmbiente = prepare;
    m.obtemFileIni = fileIni;
    m.connect = connect;
    m.connected = connected;
    m.menuClick = menuClick;
    m.disconnect = disconnect;
    m.abrirConfiguracoes = configuracoes;
    m.sobreLojaraBI = sobre;

    m.prepareAmbiente();
    const char *arquivo = m.obtemFileIni();
    // A null name becomes an empty one; ArquivoIniBI then returns empty, and the options are
    // neither read nor saved.
    arquivoIni_ = arquivo ? QString::fromUtf8(arquivo).left(255) : QString();
    m.versaoAceita = true;
}

// ---------------------------------------------------------------- properties and checks

void TLojaraBI::SetMenuItem(QMenu *menu)
{
    menuItem_ = menu;
    // The builds tell designed items from generated ones by position alone: everything from this
    // index on is deleted at the next build. The designed items must therefore be in the menu
    // before this call.
    itensProjetados_ = menu ? int(menu->actions().size()) : 0;
}

QString TLojaraBI::SecaoPreferencias() const { return u"PREFERENCIAS("_s + usuario_ + u')'; }

QString TLojaraBI::ArquivoIniBI() const
{
    if (arquivoIni_.isEmpty())
        return QString();
    const QString pasta = UserDataFolder();
    if (pasta.isEmpty())
        return QString();
    QString nome = arquivoIni_;
    // Backslashes are path separators only on Windows, so a name with a sub-folder is brought to
    // the "/" form that Qt accepts everywhere.
    nome.replace(u'\\', u'/');
    return QDir(pasta).filePath(nome);
}

QString TLojaraBI::pastaModulo() const { return comBarra(dirConsulta_) + modulo_; }

void TLojaraBI::Verifica() const
{
    // The properties are checked before the library, so a missing setting is reported even when no
    // engine is loaded. Server and password are not checked and may be empty.
    const Motor &m = motor();
    if (!menuItem_)
        throw Exception(u"Informe o MenuItem para o TLojaraBI!"_s);
    if (dirConsulta_.isEmpty())
        throw Exception(u"Informe o DirConsulta para o TLojaraBI!"_s);
    if (usuario_.isEmpty())
        throw Exception(u"Informe o Usuario para o TLojaraBI!"_s);
    if (modulo_.isEmpty())
        throw Exception(u"Informe o Modulo para o TLojaraBI!"_s);
    if (bcoAlias_.isEmpty())
        throw Exception(u"Informe o Alias para o TLojaraBI!"_s);
    if (bcoUsuario_.isEmpty())
        throw Exception(u"Informe o Usuário de Banco de banco para o TLojaraBI!"_s);
    if (!m.carregada)
        throw Exception(u"Arquivo LojaraBI.dll não foi encontrado!"_s);
    if (!m.versaoAceita)
        throw Exception(u"Versão da DLL é imcompatível!"_s);
}

void TLojaraBI::Desconecta()
{
    Verifica();
    motor().disconnect();
}

// ---------------------------------------------------------------- the menu

void TLojaraBI::MontaMenu()
{
    Verifica();
    // Must come before the filling, since new items are appended behind the designed ones and
    // would otherwise be deleted with the old.
    removeItensGerados();
    preencheMenu(menuItem_, pastaModulo(), true);
    if (opcoes_.testFlag(ndoVerOpcoesEmMenu))
        adicionaOpcoes();
    if (menuSobre_) {
        Motor &m = motor();
        QAction *separador = menuSobre_->addSeparator();
        QAction *sobre = menuSobre_->addAction(u"Sobre o LOJARA BI Browser"_s);
        // The function is looked up at the click and not captured now, because the pointer in the
        // Motor may have been cleared in between.
        connect(sobre, &QAction::triggered, this, [] {
            if (motor().sobreLojaraBI)
                motor().sobreLojaraBI();
        });
        m.sobre = {separador, sobre};
    }
}

void TLojaraBI::removeItensGerados()
{
    Motor &m = motor();
    const QList<QAction *> itens = menuItem_->actions();
    // QPointers, because freeing one item can destroy others of the list; those read as null and
    // are passed over.
    QList<QPointer<QAction>> gerados;
    for (int i = itensProjetados_; i < itens.size(); ++i)
        gerados << itens.at(i);
    for (const QPointer<QAction> &item : gerados)
        if (item)
            liberaItem(menuItem_, item);
    // These may come from another instance's build, as the list is shared. Deleting an action also
    // takes it out of its menu.
    for (const QPointer<QAction> &item : std::as_const(m.sobre))
        delete item.data();
    m.sobre.clear();
    // The items just deleted read as null by now and are dropped; those in other instances' menus
    // stay and keep following the choices.
    m.todasOpcoes.removeAll(QPointer<QAction>());
    // Otherwise the warning of an earlier build would still appear on opening the menu after the
    // folders had been created.
    QObject::disconnect(cliqueSemEstrutura_);
}

void TLojaraBI::mostraSemEstrutura() const
{
    ShowMessageBox(MsgSemEstrutura + u'\n' + pastaModulo(), u"Erro"_s, mb::ICONERROR | mb::OK);
}

void TLojaraBI::preencheMenu(QMenu *menu, const QString &pasta, bool topo)
{
    const QDir dir(comBarra(pasta));
    const QDir::SortFlags ordem = QDir::Name | QDir::IgnoreCase;
    const QStringList subpastas = dir.exists() ? dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, ordem) : QStringList();
    // Applies to the root only: without sub-folders its own files are not listed either, and each
    // opening of the menu shows the missing structure. A deeper folder without sub-folders is
    // normal and goes on to its files.
    if (topo && subpastas.isEmpty()) {
        cliqueSemEstrutura_ = connect(menuItem_, &QMenu::aboutToShow, this, [this] { mostraSemEstrutura(); });
        return;
    }
    for (const QString &nome : subpastas) {
        auto *sub = new QMenu(nome, menu);
        menu->addMenu(sub);
        preencheMenu(sub, dir.filePath(nome), false);
    }

    QStringList personalizados, modelos;
    qsizetype maior = 0;
    for (const QString &nome : dir.entryList(QDir::Files, ordem)) {
        const int ponto = int(nome.lastIndexOf(u'.'));
        const QString extensao = ponto >= 0 ? nome.mid(ponto) : QString();
        // The comparison is case-sensitive, so "Vendas.ndf" is left out. A leading "[" excludes
        // .NDF files but not .NDM ones.
        if (extensao == ".NDF"_L1 && !nome.startsWith(u'['))
            personalizados << nome;
        else if (extensao == ".NDM"_L1)
            modelos << nome;
        else
            continue;
        // Both extensions have 4 characters with the dot, so "Vendas.NDF" counts as 6, the length
        // of its menu title.
        maior = std::max(maior, nome.size() - 4);
    }

    auto cabecalho = [&](const QString &texto) {
        if (maior > 0)
            menu->addAction(CenteredText(texto, u'_', int(maior)))->setEnabled(false);
    };
    auto consulta = [&](const QString &nome) {
        QAction *item = menu->addAction(nome.left(nome.size() - 4));
        // The status tip carries the full path to ExecutaConsulta, which passes it to the engine
        // as the file to open; it is not just a hint for the user.
        item->setStatusTip(dir.filePath(nome));
        connect(item, &QAction::triggered, this, [this, item] { comTratamento([&] { ExecutaConsulta(item); }); });
    };
    if (!personalizados.isEmpty())
        cabecalho(kCabecalhoPersonalizados);
    for (const QString &nome : std::as_const(personalizados))
        consulta(nome);
    if (!modelos.isEmpty())
        cabecalho(kCabecalhoModelos);
    for (const QString &nome : std::as_const(modelos))
        consulta(nome);
}

void TLojaraBI::adicionaOpcoes()
{
    Motor &m = motor();
    auto opcao = [&](const QString &nome, const QString &texto, TndOpcao estado) {
        QAction *item = menuItem_->addAction(texto);
        // The object name is both the key in the settings file and what links the same option
        // across menus, so changing one loses the saved choice.
        item->setObjectName(nome);
        item->setCheckable(true);
        item->setChecked(opcoes_.testFlag(estado));
        // Connected to triggered, which setChecked does not emit: reading the settings or copying
        // a choice to other menus cannot start another save.
        connect(item, &QAction::triggered, this, [this, item] { clicaOpcao(item); });
        m.todasOpcoes << item;
        return item;
    };
    menuItem_->addSeparator();
    m.totais = opcao(u"im_TotaisColVirtual"_s, u"Ver totais em tela  (Colunas Vituais)"_s, ndoTotaisColVirtual);
    m.difMaiuscula = opcao(u"im_DifMaiusculaDeMinuscula"_s, u"Diferenciar Maiúscula de Minúscula"_s,
                           ndoDifMaiusculaDeMinuscula);
    m.cancelar = opcao(u"im_CancelarConsultas"_s, u"Permitir Cancelamento de Consultas"_s, ndoCancelarConsultas);
    // Disabled and unchecked, the item never contributes its flag, and clicaOpcao does not copy a
    // choice to it from another menu.
    if (!cancelavel(bcoTipo_)) {
        m.cancelar->setEnabled(false);
        m.cancelar->setChecked(false);
    }
    menuItem_->addSeparator();
    m.ajustar = opcao(u"im_AjustarPalavra"_s, u"Aceitar quebras nos títulos"_s, ndoAjustarPalavra);
    m.separar = opcao(u"im_SepararPalavrasPorLinhas"_s, u"Forçar quebra nos títulos"_s, ndoSepararPalavrasPorLinhas);
    menuItem_->addSeparator();
    QAction *configuracoes = menuItem_->addAction(u"Configurações..."_s);
    connect(configuracoes, &QAction::triggered, this, [] {
        if (motor().abrirConfiguracoes)
            motor().abrirConfiguracoes();
    });
    m.dono = this;
    // Has to follow the creation of all the items, as the saved choices replace the initial states
    // taken from Opcoes.
    leOpcoes();
}

// The option items of the last build, the cancel item only where the database can cancel.
static QList<QAction *> opcoesGravaveis(TBancoDados tipo)
{
    Motor &m = motor();
    QList<QAction *> itens{m.totais, m.difMaiuscula, m.ajustar, m.separar};
    if (cancelavel(tipo))
        itens.insert(2, m.cancelar);
    // Items destroyed with their menu read as null here. Removing them only after the insert keeps
    // index 2 valid and the menu's order intact.
    itens.removeAll(nullptr);
    return itens;
}

void TLojaraBI::leOpcoes()
{
    const QString arquivo = ArquivoIniBI();
    if (arquivo.isEmpty())
        return;
    const IniFile ini(arquivo);
    const QString secao = SecaoPreferencias();
    // The current state is the default, so an option never saved keeps its initial value.
    for (QAction *item : opcoesGravaveis(bcoTipo_))
        item->setChecked(ini.ReadBool(secao, item->objectName(), item->isChecked()));
}

void TLojaraBI::clicaOpcao(QAction *item)
{
    Motor &m = motor();
    // The same option in the other menus follows, so the query clicks see the choice.
    const bool marcado = item->isChecked();
    for (const QPointer<QAction> &outro : std::as_const(m.todasOpcoes))
        if (outro && outro != item && outro->isEnabled() && outro->objectName() == item->objectName())
            outro->setChecked(marcado);

    // The last builder's file and user section are used, matching the items written below; if that
    // instance is gone, this one's serve.
    const TLojaraBI *dono = m.dono ? m.dono.data() : this;
    const QString arquivo = dono->ArquivoIniBI();
    if (arquivo.isEmpty())
        return;
    IniFile ini(arquivo);
    const QString secao = dono->SecaoPreferencias();
    // Saves every writable option of the last build, not just the clicked one. A click in an older
    // menu reaches these items only through the copying loop above, so that loop must run first.
    for (QAction *opcao : opcoesGravaveis(dono->BCOTipo()))
        ini.WriteBool(secao, opcao->objectName(), opcao->isChecked());
}

int TLojaraBI::OpcoesConsulta() const
{
    const Motor &m = motor();
    // With the default Opcoes this path gives 8 + 64 = 72 on Oracle and 8 on PostgreSQL, where
    // cancelling is not offered; ndoVerOpcoesEmMenu has no flag.
    if (!m.temOpcoes()) {
        int flags = 0;
        if (opcoes_.testFlag(ndoAjustarPalavra))
            flags += kFlagAjustarPalavra;
        if (opcoes_.testFlag(ndoDifMaiusculaDeMinuscula))
            flags += kFlagDifMaiuscula;
        if (opcoes_.testFlag(ndoTotaisColVirtual))
            flags += kFlagTotaisColVirtual;
        if (opcoes_.testFlag(ndoSepararPalavrasPorLinhas))
            flags += kFlagSepararPalavras;
        if (opcoes_.testFlag(ndoCancelarConsultas) && cancelavel(bcoTipo_))
            flags += kFlagCancelarConsultas;
        return flags;
    }
    int flags = 0;
    if (m.ajustar->isChecked())
        flags += kFlagAjustarPalavra;
    if (m.difMaiuscula->isChecked())
        flags += kFlagDifMaiuscula;
    if (m.totais->isChecked())
        flags += kFlagTotaisColVirtual;
    if (m.separar->isChecked())
        flags += kFlagSepararPalavras;
    if (m.cancelar->isChecked())
        flags += kFlagCancelarConsultas;
    return flags;
}

// ---------------------------------------------------------------- the query click

void TLojaraBI::ExecutaConsulta(QAction *item)
{
    Motor &m = motor();
    // A null pointer means no accepted library, and Verifica then raises before connect is called.
    // An open connection is reused as it is, without sending this instance's data.
    if (!m.connected || !m.connected()) {
        Verifica();
        // The UTF-8 buffers are temporaries that last only until this call returns.
        m.connect(modulo_.toUtf8().constData(), bcoAlias_.toUtf8().constData(), bcoServidor_.toUtf8().constData(),
                  usuario_.toUtf8().constData(), bcoUsuario_.toUtf8().constData(), bcoSenha_.toUtf8().constData(),
                  static_cast<unsigned char>(bcoTipo_));
    }
    // Connect returns nothing, so success is asked for separately; without a connection the click
    // ends with no message from here.
    if (!m.connected())
        return;

    // One query window at a time: if one is open it is brought forward, and the clicked query is
    // not started.
    const QList<QWidget *> janelas = QApplication::topLevelWidgets();
    for (QWidget *janela : janelas) {
        if (janela->objectName() == ClasseJanelaConsulta
            || QLatin1StringView(janela->metaObject()->className()) == ClasseJanelaConsulta) {
            ShowMessageBox(MsgConsultaAberta, u"Informação"_s, mb::ICONINFORMATION | mb::OK);
            janela->raise();
            janela->activateWindow();
            return;
        }
    }

    QString titulo = item->text();
    // Only the first "&", the shortcut mark of menu texts, is removed: "&Vendas" becomes "Vendas".
    const qsizetype e = titulo.indexOf(u'&');
    if (e >= 0)
        titulo.remove(e, 1);
    // Without a widget as parent the rectangle stays null and the engine receives 0 for position
    // and size.
    QRect limites;
    if (auto *dono = qobject_cast<QWidget *>(parent()))
        limites = dono->frameGeometry();
    m.menuClick(item->statusTip().toUtf8().constData(), titulo.toUtf8().constData(), OpcoesConsulta(),
                limites.x(), limites.y(), limites.width(), limites.height());
}
