// The BI launcher against a stand-in engine library (tests/shell/fakebi) and without any:
// the checks, the query menu built from a folder tree, the option items remembered per user,
// the query click that connects first, the about item.
#include "shell/biobject.h"

#include "foundation/ljufnger_ini.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "support/answerer_script.h"

#include <QAction>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMainWindow>
#include <QMenu>
#include <QPoint>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kModulo = u"Delivery"_s;

// The menu as lines: "-" a separator, "Name/" a sub-menu (its items indented below),
// " (x)" a disabled item, " [v]"/" [ ]" a checkable one.
QStringList Itens(const QMenu *menu, const QString &recuo = QString())
{
    QStringList linhas;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            linhas << recuo + u'-';
        } else if (QMenu *sub = a->menu<QMenu *>()) {
            linhas << recuo + a->text() + u'/';
            linhas << Itens(sub, recuo + u"  "_s);
        } else {
            QString linha = recuo + a->text();
            if (!a->isEnabled())
                linha += u" (x)"_s;
            if (a->isCheckable())
                linha += a->isChecked() ? u" [v]"_s : u" [ ]"_s;
            linhas << linha;
        }
    }
    return linhas;
}

// The first item (not sub-menu) of that caption, looked for depth first.
QAction *Item(const QMenu *menu, const QString &texto)
{
    for (QAction *a : menu->actions()) {
        if (QMenu *sub = a->menu<QMenu *>()) {
            if (QAction *achado = Item(sub, texto))
                return achado;
        } else if (a->text() == texto) {
            return a;
        }
    }
    return nullptr;
}

// The sub-menu of that caption directly under the menu.
QMenu *SubMenu(const QMenu *menu, const QString &texto)
{
    for (QAction *a : menu->actions())
        if (a->text() == texto && a->menu<QMenu *>())
            return a->menu<QMenu *>();
    return nullptr;
}

QString Mensagem(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const Exception &e) {
        return e.Message();
    }
    return u"(nenhuma)"_s;
}

} // namespace

class BIObjetoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta_.isValid());
        SetUserTemporaryFolder(pasta_.filePath(u"tmp"_s));
        SetUserDataFolder(pasta_.filePath(u"dados"_s));
        configAnterior_ = qgetenv("LOJARA_CONFIG");
        qputenv("LOJARA_CONFIG", pasta_.filePath(u"lojara.conf"_s).toLocal8Bit());
        raiz_ = pasta_.filePath(u"consultas"_s);
        QDir().mkpath(raiz_);
        const QString biblioteca = QCoreApplication::applicationDirPath() + u"/libLojaraBIFake.so"_s;
        UsaBiblioteca(biblioteca);

        // The tests hold the stand-in loaded on their own, to set it up and read its calls.
        motor_ = dlopen(QFile::encodeName(biblioteca).constData(), RTLD_NOW);
        ASSERT_TRUE(motor_) << dlerror();
        reinicia_ = reinterpret_cast<void (*)(int, int)>(dlsym(motor_, "fakebi_reinicia"));
        registro_ = reinterpret_cast<const char *(*)()>(dlsym(motor_, "fakebi_registro"));
        ASSERT_TRUE(reinicia_ && registro_);
        reinicia_(3, 1);

        janela_.setGeometry(10, 20, 800, 600);
        consultas_ = new QMenu(u"Consultas"_s, &janela_);
        consultas_->addAction(u"Atualizar"_s);   // designed item: stays
        ajuda_ = new QMenu(u"Ajuda"_s, &janela_);
        ajuda_->addAction(u"Sobre..."_s);
    }
    void TearDown() override
    {
        SetUserTemporaryFolder(QString());
        SetUserDataFolder(QString());
        if (configAnterior_.isEmpty())
            qunsetenv("LOJARA_CONFIG");
        else
            qputenv("LOJARA_CONFIG", configAnterior_);
        if (motor_)
            dlclose(motor_);
    }

    // The library named in the program's configuration (an empty name removes the key).
    void UsaBiblioteca(const QString &nome)
    {
        QSettings config(QString::fromLocal8Bit(qgetenv("LOJARA_CONFIG")), QSettings::IniFormat);
        if (nome.isEmpty())
            config.remove(u"BI/Biblioteca"_s);
        else
            config.setValue(u"BI/Biblioteca"_s, nome);
    }

    void Arquivo(const QString &relativo)
    {
        const QString caminho = raiz_ + u'/' + relativo;
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    }
    void Pasta(const QString &relativo) { QDir().mkpath(raiz_ + u'/' + relativo); }

    // A launcher owned by the main window with every property set.
    TLojaraBI *Novo(QMenu *menu, TBancoDados tipo = bdOracle, const QString &usuario = u"JOAO"_s)
    {
        auto *bi = new TLojaraBI(&janela_);
        bi->SetBCOTipo(tipo);
        bi->SetDirConsulta(raiz_);
        bi->SetUsuario(usuario);
        bi->SetBCOUsuario(usuario + u"_BD"_s);
        bi->SetBCOAlias(u"LOJARA"_s);
        bi->SetBCOServidor(u"srv"_s);
        bi->SetBCOSenha(u"segredo"_s);
        bi->SetModulo(kModulo);
        bi->SetMenuItem(menu);
        bi->SetMenuSobre(ajuda_);
        return bi;
    }

    QStringList Chamadas() const { return QString::fromUtf8(registro_()).split(u'\n', Qt::SkipEmptyParts); }
    void LimpaChamadas() { reinicia_(3, 1); }
    QString ArquivoPreferencias() const { return UserDataFolder() + u"LojaraBI.ini"_s; }

    QTemporaryDir pasta_;
    QString raiz_;
    void *motor_ = nullptr;
    void (*reinicia_)(int, int) = nullptr;
    const char *(*registro_)() = nullptr;
    ScriptedAnswerer respostas_;
    QMainWindow janela_;
    QMenu *consultas_ = nullptr;
    QMenu *ajuda_ = nullptr;
    QByteArray configAnterior_;
};

TEST_F(BIObjetoTest, WithoutTheLibraryWarnsOnceAndEveryCheckFails)
{
    const QString naoEncontrado = u"Arquivo LojaraBI.dll não foi encontrado!"_s;
    // A named file that does not exist and a file that is no library are told once; without
    // a library named no BI engine is installed, and nothing is said.
    Arquivo(u"nao-e-biblioteca.so"_s);
    const struct {
        QString nome;
        bool avisa;
    } casos[] = {{pasta_.filePath(u"sumiu/libLojaraBI.so"_s), true},
                 {raiz_ + u"/nao-e-biblioteca.so"_s, true},
                 {QString(), false}};
    for (const auto &caso : casos) {
        const QString &nome = caso.nome;
        SCOPED_TRACE(nome.toStdString());
        UsaBiblioteca(nome);
        EXPECT_EQ(TLojaraBI::Instalado(), !nome.isEmpty());
        respostas_.Clear();
        std::unique_ptr<TLojaraBI> bi(Novo(consultas_));
        if (caso.avisa) {
            ASSERT_EQ(respostas_.Shown().size(), 1);
            EXPECT_EQ(respostas_.Shown().at(0).text,
                      u"Incapaz de carregar o Lojara BI na memória.\nArquivo LojaraBI.dll não foi encontrado."_s);
            EXPECT_EQ(respostas_.Shown().at(0).flags, mb::ICONWARNING | mb::OK);
        } else {
            EXPECT_TRUE(respostas_.Shown().isEmpty());
        }
        EXPECT_FALSE(TLojaraBI::BibliotecaCarregada());
        EXPECT_EQ(Mensagem([&] { bi->MontaMenu(); }), naoEncontrado);
        EXPECT_EQ(Mensagem([&] { bi->Desconecta(); }), naoEncontrado);
        EXPECT_EQ(Itens(consultas_), QStringList{u"Atualizar"_s});
        EXPECT_EQ(Itens(ajuda_), QStringList{u"Sobre..."_s});
        EXPECT_TRUE(bi->ArquivoIniBI().isEmpty());
    }
    EXPECT_TRUE(Chamadas().isEmpty());   // the stand-in was never the one loaded
}

TEST_F(BIObjetoTest, WrongVersionIsRefusedWithItsNumber)
{
    reinicia_(2, 1);
    std::unique_ptr<TLojaraBI> bi(Novo(consultas_));
    EXPECT_EQ(respostas_.Texts(), QStringList{u"Versão da DLL: 2 é diferente do esperado: 3"_s});
    EXPECT_TRUE(TLojaraBI::BibliotecaCarregada());
    EXPECT_FALSE(TLojaraBI::VersaoAceita());
    EXPECT_EQ(Chamadas(), QStringList{u"ObtemVersao"_s});   // not prepared
    EXPECT_EQ(Mensagem([&] { bi->MontaMenu(); }), u"Versão da DLL é imcompatível!"_s);
    EXPECT_EQ(Itens(consultas_), QStringList{u"Atualizar"_s});

    // The right version is prepared and names its settings file.
    LimpaChamadas();
    respostas_.Clear();
    std::unique_ptr<TLojaraBI> certo(Novo(consultas_));
    EXPECT_TRUE(respostas_.Texts().isEmpty());
    EXPECT_TRUE(TLojaraBI::VersaoAceita());
    EXPECT_EQ(Chamadas(), (QStringList{u"ObtemVersao"_s, u"PrepareAmbiente"_s, u"ObtemFileIni"_s}));
    EXPECT_EQ(certo->ArquivoIniBI(), ArquivoPreferencias());
}

TEST_F(BIObjetoTest, TheFirstMissingPropertyNamesItself)
{
    struct Caso {
        std::function<void(TLojaraBI &)> muda;
        QString mensagem;
    };
    const Caso casos[] = {
        {[](TLojaraBI &b) { b.SetMenuItem(nullptr); }, u"Informe o MenuItem para o TLojaraBI!"_s},
        {[](TLojaraBI &b) { b.SetDirConsulta(QString()); }, u"Informe o DirConsulta para o TLojaraBI!"_s},
        {[](TLojaraBI &b) { b.SetUsuario(QString()); }, u"Informe o Usuario para o TLojaraBI!"_s},
        {[](TLojaraBI &b) { b.SetModulo(QString()); }, u"Informe o Modulo para o TLojaraBI!"_s},
        {[](TLojaraBI &b) { b.SetBCOAlias(QString()); }, u"Informe o Alias para o TLojaraBI!"_s},
        {[](TLojaraBI &b) { b.SetBCOUsuario(QString()); }, u"Informe o Usuário de Banco de banco para o TLojaraBI!"_s},
        // Two missing: the earlier rule speaks.
        {[](TLojaraBI &b) { b.SetBCOUsuario(QString()); b.SetUsuario(QString()); }, u"Informe o Usuario para o TLojaraBI!"_s},
        // Server and password may be empty.
        {[](TLojaraBI &b) { b.SetBCOServidor(QString()); b.SetBCOSenha(QString()); }, u"(nenhuma)"_s},
    };
    for (const Caso &c : casos) {
        std::unique_ptr<TLojaraBI> b(Novo(consultas_));
        c.muda(*b);
        EXPECT_EQ(Mensagem([&] { b->MontaMenu(); }), c.mensagem);
        EXPECT_EQ(Mensagem([&] { b->Desconecta(); }), c.mensagem);
    }
}

TEST_F(BIObjetoTest, MenuFromTheFolderTree)
{
    Arquivo(u"Delivery/Vendas/Vendas.NDF"_s);
    Arquivo(u"Delivery/Vendas/[Rascunho].NDF"_s);   // a personal draft: not listed
    Arquivo(u"Delivery/Vendas/Minuta.ndf"_s);       // lower-case extension: not listed
    Arquivo(u"Delivery/Vendas/Ranking.NDM"_s);      // sorts before Vendas, listed after it
    Arquivo(u"Delivery/Vendas/[Padrao].NDM"_s);     // a model may begin with "["
    Arquivo(u"Delivery/Vendas/notas.txt"_s);
    Arquivo(u"Delivery/Vendas/.Oculta.NDF"_s);
    Arquivo(u"Delivery/Vendas/Diario/Caixa.NDM"_s);
    Pasta(u"Delivery/Compras"_s);
    Arquivo(u"Delivery/.oculta/Segredo.NDF"_s);
    Arquivo(u"Delivery/Geral.NDF"_s);               // beside sub-folders: listed
    Arquivo(u"Outro/Estoque/Saldo.NDF"_s);          // another module's
    std::unique_ptr<TLojaraBI> bi(Novo(consultas_));
    bi->MontaMenu();
    const QStringList esperado{
        u"Atualizar"_s,
        u"Compras/"_s,
        u"Vendas/"_s,
        u"  Diario/"_s,
        u"    _ Modelos _ (x)"_s,
        u"    Caixa"_s,
        u"  _  Personalizados _ (x)"_s,
        u"  Vendas"_s,
        u"  _ Modelos _ (x)"_s,
        u"  [Padrao]"_s,
        u"  Ranking"_s,
        u"_  Personalizados _ (x)"_s,
        u"Geral"_s,
        u"-"_s,
        u"Ver totais em tela  (Colunas Vituais) [ ]"_s,
        u"Diferenciar Maiúscula de Minúscula [v]"_s,
        u"Permitir Cancelamento de Consultas [v]"_s,
        u"-"_s,
        u"Aceitar quebras nos títulos [ ]"_s,
        u"Forçar quebra nos títulos [ ]"_s,
        u"-"_s,
        u"Configurações..."_s,
    };
    EXPECT_EQ(Itens(consultas_), esperado);
    EXPECT_EQ(Itens(ajuda_), (QStringList{u"Sobre..."_s, u"-"_s, u"Sobre o LOJARA BI Browser"_s}));
    ASSERT_TRUE(Item(consultas_, u"Caixa"_s));
    EXPECT_EQ(Item(consultas_, u"Caixa"_s)->statusTip(), raiz_ + u"/Delivery/Vendas/Diario/Caixa.NDM"_s);

    // A rebuild replaces what the last one made; the designed item stays.
    Arquivo(u"Delivery/Compras/Pedidos.NDF"_s);
    bi->MontaMenu();
    QStringList comPedidos = esperado;
    comPedidos.insert(2, u"  Pedidos"_s);
    comPedidos.insert(2, u"  _  Personalizados _ (x)"_s);
    EXPECT_EQ(Itens(consultas_), comPedidos);
    EXPECT_EQ(Itens(ajuda_), (QStringList{u"Sobre..."_s, u"-"_s, u"Sobre o LOJARA BI Browser"_s}));

    // Without ndoVerOpcoesEmMenu no option item is added.
    bi->SetOpcoes(bi->Opcoes() & ~TndOpcoes(ndoVerOpcoesEmMenu));
    bi->MontaMenu();
    EXPECT_EQ(Itens(consultas_), comPedidos.mid(0, comPedidos.indexOf(u"-"_s)));
}

TEST_F(BIObjetoTest, HeadersAreCentredOnTheLongestCaption)
{
    struct Caso {
        QStringList arquivos;
        QStringList cabecalhos;
    };
    const Caso casos[] = {
        // Longest caption 12: the model header gets its odd fill on the right; the personal
        // header, longer than 12, stays as it is.
        {{u"Faturamento1.NDM"_s, u"Vendas.NDF"_s}, {u"_  Personalizados _"_s, u"_ Modelos __"_s}},
        // Longest 25: three "_" on each side of the personal header, seven of the model one.
        {{u"Vendas por vendedor 2024a.NDF"_s, u"Caixa.NDM"_s},
         {u"____  Personalizados ____"_s, u"________ Modelos ________"_s}},
        // Only models: no personal header.
        {{u"Caixa.NDM"_s}, {u"_ Modelos _"_s}},
    };
    int n = 0;
    for (const Caso &c : casos) {
        const QString pasta = u"Delivery/Pasta"_s + QString::number(++n);
        for (const QString &a : c.arquivos)
            Arquivo(pasta + u'/' + a);
    }
    std::unique_ptr<TLojaraBI> bi(Novo(consultas_));
    bi->MontaMenu();
    n = 0;
    for (const Caso &c : casos) {
        const QString titulo = u"Pasta"_s + QString::number(++n);
        QMenu *sub = SubMenu(consultas_, titulo);
        ASSERT_TRUE(sub);
        QStringList cabecalhos;
        for (QAction *a : sub->actions())
            if (!a->isEnabled())
                cabecalhos << a->text();
        EXPECT_EQ(cabecalhos, c.cabecalhos) << titulo.toStdString();
    }

    EXPECT_EQ(CenteredText(u"  ab "_s, u'*', 5), u"*ab**"_s);
    EXPECT_EQ(CenteredText(u"ab"_s, u'*', 2), u"ab"_s);
    EXPECT_EQ(CenteredText(u"abc"_s, u'*', 0), u"abc"_s);
}

TEST_F(BIObjetoTest, WithoutSubFoldersTheMenuClickTellsWhereItLooked)
{
    // Only files in the module's folder, then no module folder at all.
    Arquivo(u"Delivery/Vendas.NDF"_s);
    Arquivo(u"Delivery/Caixa.NDM"_s);
    std::unique_ptr<TLojaraBI> bi(Novo(consultas_));
    for (const QString &modulo : {kModulo, u"Ausente"_s}) {
        SCOPED_TRACE(modulo.toStdString());
        bi->SetModulo(modulo);
        bi->MontaMenu();
        const QStringList itens = Itens(consultas_);
        EXPECT_EQ(itens.mid(0, 2), (QStringList{u"Atualizar"_s, u"-"_s}));
        EXPECT_EQ(itens.size(), 10);   // the designed item and the option items only
        respostas_.Clear();
        consultas_->popup(QPoint(0, 0));
        consultas_->hide();
        ASSERT_EQ(respostas_.Shown().size(), 1);
        EXPECT_EQ(respostas_.Shown().at(0).text,
                  u"Não foi encontrado estrutura de arquivos a partir de:\n"_s + raiz_ + u'/' + modulo);
        EXPECT_EQ(respostas_.Shown().at(0).flags, mb::ICONERROR | mb::OK);
    }

    // Once a sub-folder exists the next build lists it and opening the menu says nothing.
    Arquivo(u"Delivery/Vendas/Dia.NDF"_s);
    bi->SetModulo(kModulo);
    bi->MontaMenu();
    respostas_.Clear();
    consultas_->popup(QPoint(0, 0));
    consultas_->hide();
    EXPECT_TRUE(respostas_.Texts().isEmpty());
    EXPECT_TRUE(Item(consultas_, u"Dia"_s));
    EXPECT_TRUE(Item(consultas_, u"Caixa"_s));   // the module folder's own files now too
}

TEST_F(BIObjetoTest, TheFirstQueryConnectsThenEachOpensInTheEngine)
{
    Arquivo(u"Delivery/Vendas/Curva &ABC.NDF"_s);
    std::unique_ptr<TLojaraBI> bi(Novo(consultas_, bdPostgreSQL));
    bi->MontaMenu();
    QAction *curva = Item(consultas_, u"Curva &ABC"_s);
    ASSERT_TRUE(curva);
    const QString abre = u"MenuClick "_s + raiz_ + u"/Delivery/Vendas/Curva &ABC.NDF|Curva ABC|8|10,20,800,600"_s;

    LimpaChamadas();
    curva->trigger();
    curva->trigger();
    EXPECT_EQ(Chamadas(), (QStringList{u"Connect Delivery|LOJARA|srv|JOAO|JOAO_BD|segredo|3"_s, abre, abre}));
    EXPECT_TRUE(respostas_.Texts().isEmpty());

    // An engine query window already open: it comes forward, nothing else is opened.
    {
        QWidget aberta;
        aberta.setObjectName(u"TfrmClass"_s);
        LimpaChamadas();
        bi->ExecutaConsulta(curva);   // not connected after the reset: connects again
        EXPECT_EQ(Chamadas(), QStringList{u"Connect Delivery|LOJARA|srv|JOAO|JOAO_BD|segredo|3"_s});
        EXPECT_EQ(respostas_.Texts(), QStringList{TLojaraBI::MsgConsultaAberta});
        EXPECT_EQ(respostas_.Shown().at(0).flags, mb::ICONINFORMATION | mb::OK);
    }

    // A connect that fails opens nothing and says nothing (the engine speaks for itself).
    reinicia_(3, 0);
    respostas_.Clear();
    curva->trigger();
    EXPECT_EQ(Chamadas(), QStringList{u"Connect Delivery|LOJARA|srv|JOAO|JOAO_BD|segredo|3"_s});
    EXPECT_TRUE(respostas_.Texts().isEmpty());

    // Not connected and a property missing: the check's message is shown, no connect.
    LimpaChamadas();
    respostas_.Clear();
    bi->SetBCOAlias(QString());
    curva->trigger();
    EXPECT_TRUE(Chamadas().isEmpty());
    EXPECT_EQ(respostas_.Texts(), QStringList{u"Informe o Alias para o TLojaraBI!"_s});
    EXPECT_EQ(Mensagem([&] { bi->ExecutaConsulta(curva); }), u"Informe o Alias para o TLojaraBI!"_s);
}

TEST_F(BIObjetoTest, EachOptionItemAddsItsFlag)
{
    Arquivo(u"Delivery/Vendas/Vendas.NDF"_s);
    std::unique_ptr<TLojaraBI> bi(Novo(consultas_));
    bi->MontaMenu();
    EXPECT_EQ(bi->OpcoesConsulta(), 8 + 64);   // the default options on Oracle
    struct Caso {
        const char *item;
        int flags;
    };
    const Caso casos[] = {
        {"im_AjustarPalavra", 4 + 8 + 64},
        {"im_DifMaiusculaDeMinuscula", 4 + 64},
        {"im_TotaisColVirtual", 4 + 16 + 64},
        {"im_SepararPalavrasPorLinhas", 4 + 16 + 32 + 64},
        {"im_CancelarConsultas", 4 + 16 + 32},
        {"im_AjustarPalavra", 16 + 32},
    };
    for (const Caso &c : casos) {
        auto *item = consultas_->findChild<QAction *>(QLatin1StringView(c.item));
        ASSERT_TRUE(item) << c.item;
        item->trigger();
        EXPECT_EQ(bi->OpcoesConsulta(), c.flags) << c.item;
    }
    LimpaChamadas();
    Item(consultas_, u"Vendas"_s)->trigger();
    ASSERT_FALSE(Chamadas().isEmpty());
    EXPECT_TRUE(Chamadas().last().contains(u"|Vendas|48|"_s)) << Chamadas().join(u'\n').toStdString();

    // SQL Server may cancel too; the other kinds never send 64.
    const std::pair<TBancoDados, int> tipos[] = {{bdSQLServer, 72}, {bdInterBase, 8}, {bdPostgreSQL, 8}, {bdNenhum, 8}};
    for (const auto &[tipo, flags] : tipos) {
        std::unique_ptr<TLojaraBI> outro(Novo(consultas_, tipo, u"NOVO"_s));
        outro->MontaMenu();
        EXPECT_EQ(outro->OpcoesConsulta(), flags) << int(tipo);
    }
}

TEST_F(BIObjetoTest, OptionsAreRememberedPerUser)
{
    Arquivo(u"Delivery/Vendas/Vendas.NDF"_s);
    {
        std::unique_ptr<TLojaraBI> bi(Novo(consultas_, bdOracle, u"JOAO"_s));
        bi->MontaMenu();
        consultas_->findChild<QAction *>(u"im_TotaisColVirtual"_s)->trigger();
        consultas_->findChild<QAction *>(u"im_DifMaiusculaDeMinuscula"_s)->trigger();
    }
    const IniFile ini(ArquivoPreferencias());
    const QString secao = u"PREFERENCIAS(JOAO)"_s;
    EXPECT_EQ(ini.ReadSectionValues(secao),
              (QStringList{u"im_TotaisColVirtual=1"_s, u"im_DifMaiusculaDeMinuscula=0"_s, u"im_CancelarConsultas=1"_s,
                           u"im_AjustarPalavra=0"_s, u"im_SepararPalavrasPorLinhas=0"_s}));

    // Another user starts from the default states; the first finds his own choices again.
    struct Caso {
        QString usuario;
        int flags;
    };
    for (const Caso &c : {Caso{u"MARIA"_s, 8 + 64}, Caso{u"JOAO"_s, 16 + 64}}) {
        std::unique_ptr<TLojaraBI> bi(Novo(consultas_, bdOracle, c.usuario));
        bi->MontaMenu();
        EXPECT_EQ(bi->OpcoesConsulta(), c.flags) << c.usuario.toStdString();
    }
    EXPECT_FALSE(ini.SectionExists(u"PREFERENCIAS(MARIA)"_s));   // building writes nothing
}

TEST_F(BIObjetoTest, PostgreSqlNeitherOffersNorWritesTheCancelOption)
{
    Arquivo(u"Delivery/Vendas/Vendas.NDF"_s);
    IniFile ini(ArquivoPreferencias());
    // Stored by an Oracle session of the same user: not read here, and never overwritten.
    ini.WriteBool(u"PREFERENCIAS(ANA)"_s, u"im_CancelarConsultas"_s, true);
    ini.WriteBool(u"PREFERENCIAS(ANA)"_s, u"im_AjustarPalavra"_s, true);
    std::unique_ptr<TLojaraBI> bi(Novo(consultas_, bdPostgreSQL, u"ANA"_s));
    bi->MontaMenu();
    auto *cancelar = consultas_->findChild<QAction *>(u"im_CancelarConsultas"_s);
    ASSERT_TRUE(cancelar);
    EXPECT_FALSE(cancelar->isEnabled());
    EXPECT_FALSE(cancelar->isChecked());
    EXPECT_EQ(bi->OpcoesConsulta(), 4 + 8);
    cancelar->trigger();   // a disabled item does nothing
    consultas_->findChild<QAction *>(u"im_SepararPalavrasPorLinhas"_s)->trigger();
    EXPECT_EQ(bi->OpcoesConsulta(), 4 + 8 + 32);
    EXPECT_EQ(ini.ReadSectionValues(u"PREFERENCIAS(ANA)"_s),
              (QStringList{u"im_CancelarConsultas=1"_s, u"im_AjustarPalavra=1"_s, u"im_TotaisColVirtual=0"_s, u"im_DifMaiusculaDeMinuscula=1"_s,
                           u"im_SepararPalavrasPorLinhas=1"_s}));
}

TEST_F(BIObjetoTest, TwoLaunchersShareOneAboutItemAndTheOptionChoices)
{
    Arquivo(u"Delivery/Vendas/Vendas.NDF"_s);
    auto *menuBI = new QMenu(u"BI"_s, &janela_);
    std::unique_ptr<TLojaraBI> consultas(Novo(consultas_));
    std::unique_ptr<TLojaraBI> bi(Novo(menuBI));
    consultas->MontaMenu();
    bi->MontaMenu();
    EXPECT_EQ(Itens(ajuda_), (QStringList{u"Sobre..."_s, u"-"_s, u"Sobre o LOJARA BI Browser"_s}));
    EXPECT_EQ(Itens(menuBI).mid(0, 3), (QStringList{u"Vendas/"_s, u"  _  Personalizados _ (x)"_s, u"  Vendas"_s}));

    // A choice made in the first menu is the one its queries send, and the other menu shows it.
    consultas_->findChild<QAction *>(u"im_TotaisColVirtual"_s)->trigger();
    EXPECT_TRUE(menuBI->findChild<QAction *>(u"im_TotaisColVirtual"_s)->isChecked());
    LimpaChamadas();
    Item(consultas_, u"Vendas"_s)->trigger();
    ASSERT_FALSE(Chamadas().isEmpty());
    EXPECT_TRUE(Chamadas().last().contains(u"|Vendas|88|"_s)) << Chamadas().join(u'\n').toStdString();
    EXPECT_TRUE(IniFile(ArquivoPreferencias()).ReadBool(u"PREFERENCIAS(JOAO)"_s, u"im_TotaisColVirtual"_s, false));
}

TEST_F(BIObjetoTest, EngineItemsAndTheEndOfTheLauncher)
{
    Arquivo(u"Delivery/Vendas/Vendas.NDF"_s);
    auto *bi = Novo(consultas_);
    bi->MontaMenu();
    LimpaChamadas();
    Item(consultas_, u"Configurações..."_s)->trigger();
    Item(ajuda_, u"Sobre o LOJARA BI Browser"_s)->trigger();
    bi->Desconecta();
    delete bi;   // disconnects once more
    EXPECT_EQ(Chamadas(), (QStringList{u"AbrirConfiguracoes"_s, u"SobreLojaraBI"_s, u"Disconnect"_s, u"Disconnect"_s}));

    // A launcher whose check fails does not call the engine when it ends.
    auto *semMenu = Novo(nullptr);
    LimpaChamadas();
    delete semMenu;
    EXPECT_TRUE(Chamadas().isEmpty());
}
