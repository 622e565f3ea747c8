// The report-layout menu: a template folder tree listed into the popup (sorted, top level
// or under designed items), the last choice first and shared by menus of one key, missing
// folders created level by level, the base folder read from TT_CFG.RBPATH through the
// stored-folder mapping.
#include "shell/rbpopmen.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_ini.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "platform/exception.h"
#include "shell/ljfprinc.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The menu as lines: "-" a separator, "Name/" a sub-menu (its items indented below),
// generated items with their picture and " [v]" when checked.
QStringList Itens(const QMenu *menu, const QString &recuo = QString())
{
    QStringList linhas;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            linhas << recuo + u'-';
        } else if (QMenu *sub = a->menu<QMenu *>()) {
            linhas << recuo + a->text() + u'/' + (a->isChecked() ? u" [v]"_s : QString());
            linhas << Itens(sub, recuo + u"  "_s);
        } else {
            QString linha = recuo + a->text();
            if (qobject_cast<TRBMenuItem *>(a))
                linha += u" <"_s + a->property("ImageName").toString() + u'>';
            if (a->isChecked())
                linha += u" [v]"_s;
            linhas << linha;
        }
    }
    return linhas;
}

TRBMenuItem *Item(const QMenu *menu, const QString &texto)
{
    for (QAction *a : menu->actions()) {
        if (QMenu *sub = a->menu<QMenu *>()) {
            if (TRBMenuItem *achado = Item(sub, texto))
                return achado;
        } else if (auto *item = qobject_cast<TRBMenuItem *>(a); item && a->text() == texto) {
            return item;
        }
    }
    return nullptr;
}

void Abre(TRBPopupMenu &menu) { Q_EMIT menu.aboutToShow(); }

void Cria(const QString &arquivo)
{
    QDir().mkpath(QFileInfo(arquivo).path());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << arquivo.toStdString();
}

} // namespace

class RBPopupMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"rbpopmen"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    static DatabaseSuite *suite;

    void SetUp() override
    {
        ASSERT_TRUE(pasta_.isValid());
        SetUserTemporaryFolder(pasta_.filePath(u"tmp"_s));
        SetUserDataFolder(pasta_.filePath(u"dados"_s));
        base_ = pasta_.filePath(u"loja/RB"_s) + u'/';
        // The folder as the stores keep it in TT_CFG, mapped to this machine.
        SetPathMappings({{u"F:\\LOJA"_s, pasta_.filePath(u"loja"_s)}});
        DefineRbpath(u"  F:\\LOJA\\RB  "_s);
        // The menus read the main window's configuration query, as the screens bind them.
        principal_ = std::make_unique<TfrmMenu>();
    }
    void TearDown() override
    {
        principal_.reset();
        SetPathMappings({});
        SetUserTemporaryFolder(QString());
        SetUserDataFolder(QString());
    }

    static void DefineRbpath(const QString &valor)
    {
        Query q(&suite->Geral());
        q.SQL() << u"UPDATE TT_CFG SET RBPATH = :P::varchar"_s;
        q.ParamByName(u"P"_s).SetValue(valor.isNull() ? QVariant() : QVariant(valor));
        q.ExecSQL();
    }

    // A purchase-order style menu: two designed items, layouts under the first.
    std::unique_ptr<TRBPopupMenu> Menu(const QString &nome, const QStringList &lista)
    {
        auto menu = std::make_unique<TRBPopupMenu>();
        menu->setObjectName(nome);
        menu->addAction(u"Visualizar"_s)->setObjectName(u"MenuItemVisualiza"_s);
        menu->addAction(u"Salvar e imprimir"_s)->setObjectName(u"MenuItemSalvaImprime"_s);
        menu->SetDataSource(&principal_->SrcConfiguracao());
        menu->DataField = u"RBPATH"_s;
        menu->RBList = lista;
        return menu;
    }

    QTemporaryDir pasta_;
    QString base_;
    std::unique_ptr<TfrmMenu> principal_;
};
DatabaseSuite *RBPopupMenuTest::suite = nullptr;

TEST_F(RBPopupMenuTest, FolderTreeBecomesSortedItemsUnderTheirPlaces)
{
    for (const QString &f : {u"PEDIDOS/c.rtm"_s, u"PEDIDOS/B.R80"_s, u"PEDIDOS/A.RTM"_s, u"PEDIDOS/X.TXT"_s,
                             u"PEDIDOS/Nota.pdf"_s, u"CONCAR/CARGA.R40"_s, u"CONCAR/SUB/FORA.RTM"_s})
        Cria(base_ + f);
    // Entries out of order; the top-level entry sorts first.
    auto menu = Menu(u"PopupPedidos"_s, {u"MenuItemSalvaImprime=\\PEDIDOS"_s, u"<< RAIZ >>=CONCAR"_s});
    Abre(*menu);
    EXPECT_EQ(Itens(menu.get()), (QStringList{
                                     u"Visualizar"_s,
                                     u"Salvar e imprimir/"_s,
                                     u"  -"_s,
                                     u"  A <RBFILE>"_s,
                                     u"  B <RBFILE80>"_s,
                                     u"  C <RBFILE>"_s,
                                     u"-"_s,
                                     u"CARGA <RBFILE40>"_s,
                                 }))
        << Itens(menu.get()).join(u'\n').toStdString();

    TRBMenuItem *c = Item(menu.get(), u"C"_s);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Extensao, u".rtm"_s);
    EXPECT_TRUE(c->isCheckable());
    EXPECT_TRUE(c->objectName().startsWith(u"RBMenuItem"_s));
    EXPECT_EQ(c->property("Tag").toInt(), TRBPopupMenu::TagGerado);
    EXPECT_TRUE(menu->ArquivoSelecionado.isEmpty());

    // A second popup rebuilds: nothing doubles.
    Abre(*menu);
    EXPECT_EQ(Itens(menu.get()).size(), 8);

    // The base folder is RBPATH mapped to this machine; the click hands over the real file.
    QStringList recebidos;
    menu->OnRBEventItem = [&](TRBMenuItem *item) { recebidos << item->text(); };
    c = Item(menu.get(), u"C"_s);   // the items of the last popup
    ASSERT_TRUE(c);
    c->trigger();
    EXPECT_EQ(menu->ArquivoSelecionado, base_ + u"PEDIDOS/c.rtm"_s);
    EXPECT_TRUE(QFileInfo::exists(menu->ArquivoSelecionado));
    EXPECT_EQ(recebidos, QStringList{u"C"_s});
    Item(menu.get(), u"CARGA"_s)->trigger();
    EXPECT_EQ(menu->ArquivoSelecionado, base_ + u"CONCAR/CARGA.R40"_s);
}

TEST_F(RBPopupMenuTest, TopLevelWithoutDesignedItemsHasNoSeparator)
{
    Cria(base_ + u"CONCAR/CARGA.RTM"_s);
    TRBPopupMenu menu;
    menu.setObjectName(u"PopupCarga"_s);
    menu.SetDataSource(&principal_->SrcConfiguracao());
    menu.DataField = u"RBPATH"_s;
    menu.RBList = {u"<< RAIZ >>=CONCAR"_s};
    Abre(menu);
    EXPECT_EQ(Itens(&menu), QStringList{u"CARGA <RBFILE>"_s});
}

TEST_F(RBPopupMenuTest, LastChoiceComesFirstAndIsSharedByMenusOfOneKey)
{
    for (const QString &f : {u"PEDIDOS/A.RTM"_s, u"PEDIDOS/B.R80"_s, u"PEDIDOS/c.rtm"_s, u"MANIFESTO/b.r80"_s,
                             u"MANIFESTO/Z.RTM"_s})
        Cria(base_ + f);
    auto pedido = Menu(u"PopupPedido"_s, {u"MenuItemSalvaImprime=\\PEDIDOS"_s});
    pedido->SetRBIniVar(u"Pedidos"_s);
    Abre(*pedido);
    Item(pedido.get(), u"B"_s)->trigger();
    EXPECT_EQ(IniFile(TRBPopupMenu::ArquivoConfiguracao()).ReadString(u"RBPopupMenu"_s, u"Pedidos"_s, {}),
              u"B.R80"_s);

    // Next popup: B first, not checked without a tool button, nothing chosen yet.
    Abre(*pedido);
    EXPECT_EQ(Itens(pedido.get()).mid(2), (QStringList{u"  -"_s, u"  B <RBFILE80>"_s, u"  A <RBFILE>"_s,
                                                       u"  C <RBFILE>"_s}));
    EXPECT_TRUE(pedido->ArquivoSelecionado.isEmpty());

    // Another menu of the same key (another folder): the file of that name, in any case, first.
    auto manifesto = Menu(u"PopupManifesto"_s, {u"MenuItemSalvaImprime=MANIFESTO"_s});
    manifesto->SetRBIniVar(u"Pedidos"_s);
    Abre(*manifesto);
    EXPECT_EQ(Itens(manifesto.get()).mid(3), (QStringList{u"  B <RBFILE80>"_s, u"  Z <RBFILE>"_s}));

    // A menu without a key of its own uses its name: not shared.
    auto outro = Menu(u"PopupOutro"_s, {u"MenuItemSalvaImprime=\\PEDIDOS"_s});
    Abre(*outro);
    EXPECT_EQ(Itens(outro.get()).at(3), u"  A <RBFILE>"_s);
}

TEST_F(RBPopupMenuTest, WithAToolButtonTheRememberedLayoutIsCheckedAndRepeated)
{
    for (const QString &f : {u"PEDIDOS/A.RTM"_s, u"PEDIDOS/B.R80"_s})
        Cria(base_ + f);
    QToolButton botao;
    botao.setObjectName(u"btImprime"_s);
    {
        auto menu = Menu(u"PopupPedido"_s, {u"MenuItemSalvaImprime=\\PEDIDOS"_s});
        menu->SetRBIniVar(u"Pedidos"_s);
        menu->SetRBToolButton(&botao);
        Abre(*menu);
        Item(menu.get(), u"B"_s)->trigger();
        Abre(*menu);
        EXPECT_EQ(Itens(menu.get()).mid(1), (QStringList{u"Salvar e imprimir/ [v]"_s, u"  -"_s,
                                                         u"  B <RBFILE80> [v]"_s, u"  A <RBFILE>"_s}));
        EXPECT_EQ(menu->ArquivoSelecionado, base_ + u"PEDIDOS/B.R80"_s);
        botao.setProperty("ImageIndex", 7);
    }
    const IniFile ini(TRBPopupMenu::ArquivoConfiguracao());
    EXPECT_EQ(ini.ReadString(u"RBPopupMenu"_s, u"Pedidos_MenuItem"_s, {}), base_ + u"PEDIDOS/B.R80"_s);
    EXPECT_EQ(ini.ReadString(u"RBPopupMenu"_s, u"Pedidos_IMAGEM_btImprime"_s, {}), u"7"_s);

    // A screen opened again: the button's next click prints the remembered layout, once.
    botao.setProperty("ImageIndex", QVariant());
    int cliquesProprios = 0;
    QObject::connect(&botao, &QToolButton::clicked, [&] { ++cliquesProprios; });
    auto menu = Menu(u"PopupPedido"_s, {u"MenuItemSalvaImprime=\\PEDIDOS"_s});
    menu->SetRBIniVar(u"Pedidos"_s);
    QStringList impressos;
    menu->OnRBEventItem = [&](TRBMenuItem *item) { impressos << item->text(); };
    menu->SetRBToolButton(&botao);
    EXPECT_EQ(botao.property("ImageIndex").toInt(), 7);
    EXPECT_EQ(menu->ArquivoSelecionado, base_ + u"PEDIDOS/B.R80"_s);
    botao.show();
    QTest::mouseClick(&botao, Qt::LeftButton);
    EXPECT_EQ(impressos, QStringList{u"B"_s});
    EXPECT_EQ(cliquesProprios, 0);
    QTest::mouseClick(&botao, Qt::LeftButton);
    EXPECT_EQ(impressos, QStringList{u"B"_s});
    EXPECT_EQ(cliquesProprios, 1);
}

TEST_F(RBPopupMenuTest, MissingFoldersAreCreatedLevelByLevelOrTold)
{
    ScriptedAnswerer respostas;
    auto menu = Menu(u"PopupInventario"_s, {u"MenuItemSalvaImprime=\\INV\\CONFERENCIA\\"_s});
    Abre(*menu);
    EXPECT_TRUE(QFileInfo(base_ + u"INV/CONFERENCIA"_s).isDir());
    EXPECT_TRUE(respostas.Texts().isEmpty());

    // A level blocked by a file: told once, the rest of the menu still built.
    Cria(base_ + u"BLOQUEIO"_s);
    Cria(base_ + u"PEDIDOS/A.RTM"_s);
    auto bloqueado = Menu(u"PopupBloqueado"_s, {u"<< RAIZ >>=\\PEDIDOS"_s, u"MenuItemSalvaImprime=BLOQUEIO\\X\\Y"_s});
    Abre(*bloqueado);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não foi possível criar o diretório "_s + base_ + u"BLOQUEIO/X/Y/"_s});
    EXPECT_FALSE(QFileInfo::exists(base_ + u"BLOQUEIO/X"_s));
    EXPECT_EQ(Itens(bloqueado.get()).mid(2), (QStringList{u"-"_s, u"A <RBFILE>"_s}));
}

TEST_F(RBPopupMenuTest, EmptyRbpathTakesTheFoldersBelowTheProgramFolder)
{
    DefineRbpath(QString());
    const QString nome = u"RBTESTE_"_s + QFileInfo(pasta_.path()).fileName();
    const QString pasta = ProgramFolder() + nome + u'/';
    Cria(pasta + u"LANEST/ENTRADA.RTM"_s);
    auto menu = Menu(u"PopupEntrada"_s, {u"<< RAIZ >>=\\"_s + nome + u"\\LANEST\\"_s});
    Abre(*menu);
    TRBMenuItem *item = Item(menu.get(), u"ENTRADA"_s);
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(menu->ArquivoSelecionado, pasta + u"LANEST/ENTRADA.RTM"_s);
    QDir(pasta).removeRecursively();
}

TEST(CaminhosGravados, StoredFoldersMapToThisMachine)
{
    SetPathMappings({{u"F:\\LOJA"_s, u"/srv/loja"_s}, {u"f:\\loja\\rb\\"_s, u"/srv/modelos/"_s},
                     {u"\\\\SERVIDOR\\PUBLICO"_s, u"/mnt/publico"_s}});
    struct Caso {
        QString gravado, local;
    };
    const Caso casos[] = {
        {u"F:\\LOJA\\DADOS\\"_s, u"/srv/loja/DADOS/"_s},
        {u"f:\\Loja"_s, u"/srv/loja"_s},
        // The longest prefix wins.
        {u"F:\\LOJA\\RB\\PEDIDOS\\"_s, u"/srv/modelos/PEDIDOS/"_s},
        // A prefix ends at a separator.
        {u"F:\\LOJAS\\RB"_s, u"F:/LOJAS/RB"_s},
        {u"\\\\SERVIDOR\\PUBLICO\\NFE"_s, u"/mnt/publico/NFE"_s},
        // Not mapped: only the separators change.
        {u"G:\\OUTRA\\"_s, u"G:/OUTRA/"_s},
        {u"/home/loja/rb/"_s, u"/home/loja/rb/"_s},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(MapStoredPath(c.gravado), c.local) << c.gravado.toStdString();
    SetPathMappings({});
}

// An entry whose item name is no designed item lists at the top level; its layouts still open
// from their own folder, not from the first entry's.
TEST_F(RBPopupMenuTest, ItemsOfAnUnknownPlaceOpenFromTheirOwnFolder)
{
    Cria(base_ + u"PEDIDOS/A.RTM"_s);
    Cria(base_ + u"OUTRA/Etiqueta.R40"_s);
    auto menu = Menu(u"PopupPedido"_s, {u"MenuItemInexistente=\\OUTRA"_s, u"MenuItemSalvaImprime=\\PEDIDOS"_s});
    Abre(*menu);
    EXPECT_EQ(Itens(menu.get()), (QStringList{u"Visualizar"_s, u"Salvar e imprimir/"_s, u"  -"_s,
                                              u"  A <RBFILE>"_s, u"-"_s, u"ETIQUETA <RBFILE40>"_s}));
    TRBMenuItem *etiqueta = Item(menu.get(), u"ETIQUETA"_s);
    ASSERT_TRUE(etiqueta);
    etiqueta->trigger();
    EXPECT_EQ(menu->ArquivoSelecionado, base_ + u"OUTRA/Etiqueta.R40"_s);
    EXPECT_TRUE(QFileInfo::exists(menu->ArquivoSelecionado));
}
