// The product screen's tabs as a registration clerk works them, the screen opened from "Produtos" >
// "Cadastro": the observation box, the e-commerce text and its preview, "Usa lote?", the
// supplier-tax, state-tax and cost grids, the photo, the NCM boxes, custom columns named like
// words of SQL, a barcode on two items, and the rows that must be one per pair when another
// station stores the same pair while this one saves (a real second session, its lock seen in
// pg_locks).
#include "cadastro_pelo_menu.h"

#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include "products/ljfedihtml.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QTextCursor>
#include <atomic>
#include <future>
#include <thread>

namespace produto {
namespace {

// This store's custom columns are named like words of SQL.
const char *const kColunasDaLoja = R"(
ALTER TABLE tp_pro ADD COLUMN "user" varchar(20);
ALTER TABLE tp_gra ADD COLUMN "order" integer, ADD COLUMN "limit" numeric(10,2);
INSERT INTO tp_lay (codtab, nomcpo, nomusu, descpo, tipcpo, tipfil) VALUES
  ('PPRO', 'USER', 'Usuário', 'Usuário da vitrine', 'C', NULL),
  ('PGRA', 'ORDER', 'Ordem', 'Ordem na vitrine', 'N', NULL),
  ('PGRA', 'LIMIT', 'Limite', 'Limite por cliente', 'N', NULL)
ON CONFLICT DO NOTHING;
)";

const QString kCamiseta = u" WHERE filmat = '001' AND codmat = '    1'"_s;

class AbasPeloMenu : public PeloMenu {
protected:
    static void SetUpTestSuite()
    {
        Loja(u"produto_abas_pelo_menu"_s);
        suite->Exec(QString::fromUtf8(kColunasDaLoja));
    }
    // The screen from the menu with the T-shirt typed into the header.
    void AbreCamiseta()
    {
        if (!tela)
            ASSERT_NE(AbrePeloMenu(), nullptr);
        QApplication::setActiveWindow(janela.get());
        DigitaCodigo(u"1"_s);
        ASSERT_TRUE(tela->Edicao()) << Mensagens().toStdString();
        respostas.Clear();
    }
    // A key pressed where the focus is.
    void Tecla(Qt::Key tecla)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), tecla);
        QApplication::processEvents();
    }
    // F12; the messages it showed.
    QStringList Salva()
    {
        respostas.Clear();
        Tecla(Qt::Key_F12);
        return respostas.Texts();
    }
    // Esc with the changes abandoned (the question's first answer).
    void Desfaz()
    {
        Tecla(Qt::Key_Escape);
        ASSERT_FALSE(tela->Edicao()) << Mensagens().toStdString();
        respostas.Clear();
    }
    // The main window at 1366 x 768 as a picture.
    void Foto(const QString &nome)
    {
        janela->resize(1366, 768);
        QApplication::processEvents();
        SalvaTela(janela.get(), nome);
    }
    // The pages holding the widget shown, each by a click on its tab.
    void MostraOnde(QWidget *w) { teclado::MostraPaginas(w, tela); }
    // A barcode typed as a new sales reference of the current item.
    void NovoCodigo(const QString &codigo)
    {
        Mostra("pcGrade", "tsRefVenda");
        W<QAbstractButton>("btInsereRefVen")->click();
        DigitaNaCelula(W<DBGrid>("gdRefVenda"), u"CODEAN"_s, codigo);
        EscolheNaCelula(W<DBGrid>("gdRefVenda"), u"DESEAN"_s, u"EAN-13"_s);
    }
    // Text typed at the end of a text box, accented letters one key at a time.
    static void DigitaNoFim(QPlainTextEdit *e, const QString &texto)
    {
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->moveCursor(QTextCursor::End);
        teclado::DigitaTexto(e, texto);
    }
};

// ---------------------------------------------------------------- texts of the product

// "Observação:" of "C&omplementos" shows the stored text (a rich text as its plain text) at every
// load, and what the clerk types there is stored; the undone typing is not.
TEST_F(AbasPeloMenu, TheObservationBoxShowsTheStoredTextAndStoresWhatIsTyped)
{
    const struct {
        const char *nome;
        QString guardado;
        QString mostrado;
    } casos[] = {
        {"plain text", u"Lavar à mão"_s, u"Lavar à mão"_s},
        {"rich text", uR"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0 Lavar \'e0 m\'e3o\par N\'e3o torcer\par})"_s,
         u"Lavar à mão\nNão torcer"_s},
        {"none", QString(), QString()},
    };
    ASSERT_NE(AbrePeloMenu(), nullptr);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        suite->Exec(u"UPDATE tt_pro SET observ = %1"_s.arg(c.guardado.isNull() ? u"NULL"_s : QuotedStr(c.guardado)) +
                    kCamiseta);
        AbreCamiseta();
        Mostra("pcGeral", "tsProduto");
        Mostra("pcProduto", "tsComplementos");
        auto *observacao = W<QPlainTextEdit>("reOBSERVPRO");
        EXPECT_EQ(observacao->toPlainText(), c.mostrado);
        EXPECT_FALSE(observacao->isReadOnly());
        if (!c.mostrado.isEmpty())
            Foto(u"produto_observacao"_s);
        // typed, then undone: the stored text stays and the next load shows it again
        DigitaNoFim(observacao, u" (rascunho)"_s);
        Desfaz();
        EXPECT_EQ(B(u"SELECT observ FROM tt_pro"_s + kCamiseta), c.guardado);
        AbreCamiseta();
        EXPECT_EQ(observacao->toPlainText(), c.mostrado);
        // typed and saved: stored as typed
        Mostra("pcGeral", "tsProduto");
        Mostra("pcProduto", "tsComplementos");
        DigitaNoFim(observacao, u"\nSecar à sombra"_s);
        EXPECT_EQ(Salva(), QStringList());
        EXPECT_FALSE(tela->Edicao());
        EXPECT_EQ(B(u"SELECT observ FROM tt_pro"_s + kCamiseta), c.mostrado + u"\nSecar à sombra"_s);
    }
}

// The e-commerce text is read as stored and written back only when the editor changed it: a save
// of other fields leaves it byte for byte. Its preview follows no link clicked in it.
TEST_F(AbasPeloMenu, TheECommerceTextStaysAsStoredAndItsPreviewFollowsNoLink)
{
    const QString textos[] = {
        u"<pre>linha 1\nlinha 2</pre>"_s,
        u"<script>// contador\r\nvar visitas = 1;</script><p>Camiseta</p>"_s,
        u"   <p>recuo à esquerda</p>  "_s,
    };
    ASSERT_NE(AbrePeloMenu(), nullptr);
    for (const QString &texto : textos) {
        SCOPED_TRACE(texto.toStdString());
        suite->Exec(u"UPDATE tt_pro SET desdet = "_s + QuotedStr(texto) + kCamiseta);
        AbreCamiseta();
        EXPECT_EQ(tela->TextoHTML(), texto);
        Mostra("pcGeral", "tsProduto");
        Escreve(W<QLineEdit>("edDESMAT"), u"CAMISETA BÁSICA"_s + (texto.size() % 2 ? u" "_s : u"  "_s) + u"V"_s);
        EXPECT_EQ(Salva(), QStringList());
        EXPECT_FALSE(tela->Edicao());
        EXPECT_EQ(B(u"SELECT desdet FROM tt_pro"_s + kCamiseta), texto);
    }

    // a link shows as its text: clicked in the preview, the text stays shown, nothing is opened
    suite->Exec(u"UPDATE tt_pro SET desdet = '<p>Veja a <a href=\"https://loja.example/tabela\">tabela de medidas</a>.</p>'"_s
                + kCamiseta);
    AbreCamiseta();
    Mostra("pcGeral", "tsProduto");
    Mostra("pcProduto", "tsDescricaoWeb");
    auto *navegador = W<QTextBrowser>("wb_Browser");
    QTextCursor cursor = navegador->document()->find(u"medidas"_s);
    ASSERT_FALSE(cursor.isNull());
    cursor.setPosition(cursor.selectionStart() + 2);
    const QPoint ponto = navegador->cursorRect(cursor).center();
    EXPECT_TRUE(navegador->anchorAt(ponto).isEmpty());
    QTest::mouseClick(navegador->viewport(), Qt::LeftButton, {}, ponto);
    QApplication::processEvents();
    EXPECT_TRUE(navegador->source().isEmpty()) << navegador->source().toString().toStdString();
    EXPECT_EQ(navegador->toPlainText(), u"Veja a tabela de medidas."_s);
    Foto(u"produto_descricao_web"_s);
    Desfaz();
    suite->Exec(u"UPDATE tt_pro SET desdet = NULL, desmat = 'CAMISETA BÁSICA'"_s + kCamiseta);
}

// The e-commerce text takes at most 100,000 characters, so that the screen lays it out when the
// product loads again: a longer text pasted into the editor is refused by OK, the editor kept
// open; one of that length is stored and shown laid out.
TEST_F(AbasPeloMenu, TheECommerceTextIsBoundedToWhatTheScreenLaysOut)
{
    // a session logged in on PostgreSQL, where the screen keeps the text apart
    const quint8 tipoBanco = std::exchange(TipoBancoLogin, quint8(1));
    const auto volta = qScopeGuard([tipoBanco] { TipoBancoLogin = tipoBanco; });
    AbreCamiseta();
    Mostra("pcGeral", "tsProduto");
    Mostra("pcProduto", "tsDescricaoWeb");
    const QString longo = u"<p>"_s + u"malha "_s.repeated(16666) + u"</p>"_s;   // 100,003 characters
    ASSERT_EQ(longo.size(), 100003);
    QStringList recusas;
    bool aberto = false;
    SetModalRunner([&](QDialog &d) {
        auto *e = qobject_cast<TfrmEditorHTML *>(&d);
        if (!e)
            return int(QDialog::Rejected);
        d.show();
        e->mmHTML()->setFocus();
        e->mmHTML()->selectAll();
        e->mmHTML()->insertPlainText(longo);
        QTest::keyClick(e->mmHTML(), Qt::Key_F12);
        aberto = d.isVisible() && d.result() != QDialog::Accepted;
        recusas = respostas.Texts();
        respostas.Clear();
        // three characters less: accepted
        QTest::keyClick(e->mmHTML(), Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(e->mmHTML(), Qt::Key_Backspace);
        QTest::keyClicks(e->mmHTML(), u"</p>"_s);
        QTest::keyClick(e->mmHTML(), Qt::Key_F12);
        const int r = d.result();
        d.hide();
        return r;
    });
    QTest::mouseClick(W<QAbstractButton>("bt_Editar"), Qt::LeftButton);
    SetModalRunner(nullptr);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(recusas, QStringList{u"A quantidade de caracteres deve ser inferior a 100000"_s});
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    const QString guardado = tela->TextoHTML();
    EXPECT_EQ(guardado.size(), 100000 + 39);
    EXPECT_TRUE(W<QTextBrowser>("wb_Browser")->toPlainText().startsWith(u"malha malha"_s));
    EXPECT_EQ(Salva(), QStringList());
    EXPECT_EQ(B(u"SELECT desdet FROM tt_pro"_s + kCamiseta), guardado);
    AbreCamiseta();
    EXPECT_TRUE(W<QTextBrowser>("wb_Browser")->toPlainText().startsWith(u"malha malha"_s));
    Desfaz();
    suite->Exec(u"UPDATE tt_pro SET desdet = NULL"_s + kCamiseta);
}

// ---------------------------------------------------------------- batches

// The T-shirt has batches. A save warns about them, and keeps "Usa lote?" on, only when the clerk
// switched the box off; a product stored without it is saved as it is, without a word.
TEST_F(AbasPeloMenu, TheBatchWarningOnlyWhenTheClerkSwitchesUsaLoteOff)
{
    const QString aviso = u"Produto já possui Lotes vinculados, opção \"Usa lote?\" não pode ser desativada."_s;
    const struct {
        const char *nome;
        QString guardado;
        bool desmarca;
        QStringList mensagens;
        QString fica;
    } casos[] = {
        {"stored without it, the description changed", u"F"_s, false, {}, u"F"_s},
        {"stored with it, the description changed", u"T"_s, false, {}, u"T"_s},
        {"stored with it, switched off", u"T"_s, true, {aviso}, u"T"_s},
    };
    ASSERT_GT(B(u"SELECT count(*) FROM tt_lot"_s + kCamiseta).toInt(), 0);
    ASSERT_NE(AbrePeloMenu(), nullptr);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        suite->Exec(u"UPDATE tt_pro SET usalot = '%1'"_s.arg(c.guardado) + kCamiseta);
        AbreCamiseta();
        Mostra("pcGeral", "tsProduto");
        Escreve(W<QLineEdit>("edDESMAT"), c.desmarca ? u"CAMISETA BÁSICA  L"_s : u"CAMISETA BÁSICA L"_s);
        if (c.desmarca) {
            Mostra("pcProduto", "tsComplementos");
            auto *lote = W<QCheckBox>("DBUSALOT");
            ASSERT_TRUE(lote->isChecked());
            QTest::mouseClick(lote, Qt::LeftButton, {}, QPoint(6, lote->height() / 2));
            ASSERT_FALSE(lote->isChecked());
        }
        EXPECT_EQ(Salva(), c.mensagens);
        EXPECT_FALSE(tela->Edicao());
        EXPECT_EQ(B(u"SELECT usalot FROM tt_pro"_s + kCamiseta), c.fica);
    }
    suite->Exec(u"UPDATE tt_pro SET usalot = 'T', desmat = 'CAMISETA BÁSICA'"_s + kCamiseta);
}

// ---------------------------------------------------------------- rows one per pair

// A row that must be one per pair, typed on this station, while another station stores the same
// pair: a supplier's taxes for a state of origin, a supplier's purchase reference (on another
// product there), an input of an item's production index. The other station holds the pair's
// lock with its row written until this save is seen waiting in pg_locks, then commits; the save
// refuses in Portuguese, writes nothing (the description typed too) and keeps the typed row.
TEST_F(AbasPeloMenu, ARowOnePerPairStoredByAnotherStationMeanwhileRefusesTheSave)
{
    struct Caso {
        const char *nome;
        QString antes;                         // the store before the T-shirt is typed
        std::function<void()> digita;           // the row typed on this screen
        int espaco;
        QString par;                           // the pair's lock key
        QString outra;                         // what the other station stores
        QString conta;                         // rows of the pair stored afterwards
        QString mensagem;
        std::function<bool(TdmProduto &)> mantida;   // the typed row still on screen
        QString depois;                        // the store set back
    };
    const auto linha = [](Query *q, const std::function<bool(Query &)> &igual) {
        q->SetFiltered(false);
        for (q->First(); !q->Eof(); q->Next())
            if (igual(*q))
                return true;
        return false;
    };
    const auto campo = [](Query &q, const char *nome) { return q.FieldByName(QString::fromLatin1(nome)).AsString(); };
    const QString nadaGravado = u"\n\rNada foi gravado e as alterações continuam na tela."_s;
    const QString outraEstacao =
        u"\n\rOutra estação gravou esta informação depois que o produto foi carregado. Nada foi gravado e as alterações "
        u"continuam na tela."_s;
    const std::vector<Caso> casos{
        {"the supplier's taxes for a state of origin", QString(),
         [&] {
             Mostra("pcGeral", "tsImpostos");
             Mostra("pcimpostos", "tsImpostosFornecedores");
             W<QAbstractButton>("bt_IncluirImpostosFornecedores")->click();
             auto *g = W<DBGrid>("gdIFornecedor");
             EscolheNaCelula(g, u"UF_ORI"_s, u"SP"_s);
             EscolheNaCelula(g, u"ORIPRO"_s, u"0"_s);
         },
         96, u"001|1|001|102|SP"_s,
         u"INSERT INTO tt_ifo (codfil, filmat, codmat, filfor, codfor, uf_ori, oripro, icmtip, flgsub, pericm_int_orig,"
         u" pericm_int_dest, pericm_for_dest, redicm, flgred_icm_p_st, permva, peripi) VALUES"
         u" ('002', '001', '    1', '001', '   102', 'SP', '0', '0', 'F', 18, 18, 12, 0, 'F', 0, 0)"_s,
         u"SELECT count(*) FROM tt_ifo"_s + kCamiseta + u" AND codfor = '   102' AND uf_ori = 'SP'"_s,
         u"O fornecedor TÊXTIL SERRA AZUL S.A. já tem impostos para a UF de origem SP neste produto."_s + outraEstacao,
         [&](TdmProduto &d) {
             return linha(d.qrIFO, [&](Query &q) { return campo(q, "CODFOR") == u"   102"_s && campo(q, "UF_ORI") == u"SP"_s; });
         },
         u"DELETE FROM tt_ifo"_s + kCamiseta + u" AND codfor = '   102'"_s},
        {"the supplier's purchase reference", QString(),
         [&] {
             ClicaItem(1, 13);
             Mostra("pcGrade", "tsRefCompra");
             DigitaNaCelula(W<DBGrid>("ICM"), u"REFFOR"_s, u"AR-NOVA-01"_s);
         },
         95, u"001|101|AR-NOVA-01"_s,
         u"INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor) VALUES"
         u" ('001', '    2', 3, 11, '001', '   101', 'F', 'AR-NOVA-01')"_s,
         u"SELECT count(*) FROM tt_ref WHERE codfor = '   101' AND reffor = 'AR-NOVA-01'"_s,
         u"A referência de compra \"AR-NOVA-01\" do fornecedor 001-101 já está cadastrada para o item \"CALÇA JEANS - "
         u"SLIM LAVAGEM ESCURA - AZUL ÍNDIGO - PEQUENO\", Código: 001-2."_s + nadaGravado,
         [&](TdmProduto &d) {
             return linha(d.RefCompra, [&](Query &q) { return campo(q, "REFFOR") == u"AR-NOVA-01"_s; });
         },
         u"DELETE FROM tt_ref WHERE reffor = 'AR-NOVA-01'"_s},
        {"an input of the item's production index", u"UPDATE tt_pro SET iiptpr = 'P', codfps = '04'"_s + kCamiseta,
         [&] {
             ClicaItem(1, 11);
             Mostra("pcGrade", "ts_IndiceProducao");
             DigitaNaCelula(W<DBGrid>("gd_Itp"), u"REFPRO"_s, u"BON300"_s);
         },
         97, u"001|1|1|11|001|3|100|100"_s,
         u"INSERT INTO tt_itp (codfil, filmat, codmat, codcor, codtam, filins, codins, corins, tamins, qtdins) VALUES"
         u" ('002', '001', '    1', 1, 11, '001', '    3', 100, 100, 2)"_s,
         u"SELECT count(*) FROM tt_itp"_s + kCamiseta + u" AND codins = '    3'"_s,
         u"O insumo \"BON300\" já está no índice técnico de produção do item \"CAM100-PT-P\" (PRETO - P)."_s
             + outraEstacao,
         [&](TdmProduto &d) { return linha(d.qr_Itp, [&](Query &q) { return campo(q, "REFPRO") == u"BON300"_s; }); },
         u"DELETE FROM tt_itp"_s + kCamiseta + u"; UPDATE tt_pro SET iiptpr = NULL, codfps = '0'"_s + kCamiseta},
    };
    auto &localizadores = LocalizadoresPrograma();
    const auto fornecedor = std::exchange(localizadores.LocalizaFornecedor, [](QString &fil, QString &cod) {
        fil = u"001"_s;
        cod = u"   102"_s;
        return true;
    });
    const auto grade = std::exchange(localizadores.LocalizaGrade, [](QString &ref, bool) { return !ref.isEmpty(); });
    const auto volta = qScopeGuard([&] {
        localizadores.LocalizaFornecedor = fornecedor;
        localizadores.LocalizaGrade = grade;
    });
    ASSERT_NE(AbrePeloMenu(), nullptr);
    const int pid = SharedDatabase().BackendPid();
    const ConnectionParams parametros = suite->Geral().Params();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.antes.isEmpty())
            suite->Exec(c.antes);
        const auto devolve = qScopeGuard([&] { suite->Exec(c.depois); });
        AbreCamiseta();
        const QString descricao = B(u"SELECT desmat FROM tt_pro"_s + kCamiseta);
        Mostra("pcGeral", "tsProduto");
        Escreve(W<QLineEdit>("edDESMAT"), u"CAMISETA DA OUTRA ESTAÇÃO"_s);
        c.digita();
        ASSERT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
        ASSERT_EQ(B(c.conta), u"0"_s);

        std::promise<void> gravou;
        std::promise<QString> fim;
        // a save that never waits for the lock ends the other station's wait too
        std::atomic<bool> salvou = false;
        std::thread estacao([&] {
            QString erro;
            try {
                Connection b(u"abas_estacao_b"_s);
                b.SetParams(parametros);
                b.Open();
                UnitOfWork unidade(b);
                Query trava(&b);
                trava.SQL().SetText(
                    u"SELECT COUNT(*) FROM (SELECT PG_ADVISORY_XACT_LOCK(CAST(:E AS INTEGER), HASHTEXT(CAST(:P AS TEXT)))) T"_s);
                trava.ParamByName(u"E"_s).SetAsInteger(c.espaco);
                trava.ParamByName(u"P"_s).SetAsString(c.par);
                trava.Open();
                b.ExecuteDirect(c.outra);
                gravou.set_value();
                while (!testdb::waitingForLock(b, pid) && !salvou) {
                }
                unidade.Commit();
            } catch (const std::exception &e) {
                erro = ExceptionText(e);
            }
            fim.set_value(erro);
        });
        gravou.get_future().wait();
        const QStringList mensagens = Salva();
        salvou = true;
        estacao.join();
        EXPECT_EQ(fim.get_future().get(), QString());
        EXPECT_EQ(mensagens, QStringList{c.mensagem});
        EXPECT_TRUE(tela->Edicao());
        if (c.espaco == 96)
            Foto(u"produto_impostos_fornecedor_recusado"_s);
        EXPECT_FALSE(SharedDatabase().InTransaction());
        EXPECT_EQ(B(c.conta), u"1"_s);
        EXPECT_EQ(B(u"SELECT desmat FROM tt_pro"_s + kCamiseta), descricao);
        if (!tela->Edicao())
            continue;
        EXPECT_EQ(tela->Dados().Produto->FieldByName(u"DESMAT"_s).AsString(), u"CAMISETA DA OUTRA ESTAÇÃO"_s);
        EXPECT_TRUE(c.mantida(tela->Dados()));
        Desfaz();
    }
}

// ---------------------------------------------------------------- custom fields

// This store's custom columns are named "user", "order" and "limit": values typed on the custom
// pages of the product and of a grade item (one with its row, one without) are stored.
TEST_F(AbasPeloMenu, CustomColumnsNamedLikeWordsOfSqlAreStored)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    AbreCamiseta();
    Mostra("pcGeral", "tsPersonalizado");
    Escreve(W<QWidget>("RecViewProduto")->findChild<QLineEdit *>(u"USER"_s), u"vitrine"_s);
    for (const int tam : {12, 13}) {
        ClicaItem(1, tam);
        Mostra("pcGrade", "tsGradeTP");
        Escreve(W<QWidget>("RecViewGrade")->findChild<QLineEdit *>(u"ORDER"_s), QString::number(tam - 10));
        Escreve(W<QWidget>("RecViewGrade")->findChild<QLineEdit *>(u"LIMIT"_s), u"2,5"_s);
    }
    EXPECT_EQ(Salva(), QStringList());
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(B(u"SELECT \"user\" FROM tp_pro"_s + kCamiseta), u"vitrine"_s);
    EXPECT_EQ(B(u"SELECT string_agg(codtam || ':' || \"order\" || ':' || \"limit\", ',' ORDER BY codtam) FROM tp_gra"_s
                + kCamiseta),
              u"12:2:2.50,13:3:2.50"_s);
}

// ---------------------------------------------------------------- barcodes

// A new barcode typed on two items of the T-shirt, or twice on one item, is refused by the save
// naming the items; nothing is written and the rows stay on screen.
TEST_F(AbasPeloMenu, ABarcodeTwiceInTheProductIsRefusedNamingTheItems)
{
    const struct {
        const char *nome;
        QString codigo;
        QList<int> tamanhos;   // the black items it is typed on, in order
        QString mensagem;
    } casos[] = {
        {"on two items", u"7895550000012"_s, {11, 12},
         u"Referência repetida: \r\nO código 7895550000012 está em mais de um item deste produto: "
         u"\"CAM100-PT-P\" (PRETO - P), \"CAM100-PT-M\" (PRETO - M)."_s},
        {"twice on one item", u"7895550000029"_s, {13, 13},
         u"Referência repetida: \r\nO código 7895550000029 foi informado mais de uma vez para o item "
         u"\"CAM100-PT-G\" (PRETO - G)."_s},
    };
    ASSERT_NE(AbrePeloMenu(), nullptr);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        AbreCamiseta();
        for (const int tam : c.tamanhos) {
            ClicaItem(1, tam);
            NovoCodigo(c.codigo);
        }
        EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
        EXPECT_EQ(Salva(), QStringList{c.mensagem});
        EXPECT_TRUE(tela->Edicao());
        EXPECT_EQ(B(u"SELECT count(*) FROM tt_ean WHERE codean = "_s + QuotedStr(c.codigo)), u"0"_s);
        Query *barras = tela->Dados().RefVenda;
        barras->SetFiltered(false);
        int linhas = 0;
        for (barras->First(); !barras->Eof(); barras->Next())
            linhas += barras->FieldByName(u"CODEAN"_s).AsString() == c.codigo;
        EXPECT_EQ(linhas, 2);
        Desfaz();
    }
}

// ---------------------------------------------------------------- grids and boxes

// A freight value typed while the purchase price is zero, in the supplier grid and in the items'
// grid: refused with its warning, the value back to the one the stored figures give.
TEST_F(AbasPeloMenu, AFreightValueOnAZeroPurchasePriceIsRefused)
{
    const struct {
        const char *aba;
        const char *grade;
        QString tabela;
    } casos[] = {
        {"tsFornecedores", "gdPxF", u"tt_pxf"_s},
        {"tsItens", "gdGrade", u"tt_gra"_s},
    };
    const QString item = kCamiseta + u" AND codcor = 1 AND codtam = 11"_s;
    ASSERT_NE(AbrePeloMenu(), nullptr);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.aba);
        AbreCamiseta();
        ClicaItem(1, 11);
        Mostra("pcGrade", c.aba);
        auto *g = W<DBGrid>(c.grade);
        DigitaNaCelula(g, u"PRECOM"_s, u"0"_s);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
        DigitaNaCelula(g, u"VLRFRE"_s, u"3,5"_s);
        EXPECT_EQ(respostas.Texts(), QStringList{u"Informe o preço de compra antes do valor do frete."_s});
        EXPECT_EQ(g->DataSet()->FieldByName(u"VLRFRE"_s).AsFloat(), 0.0);
        EXPECT_EQ(Salva(), QStringList());
        EXPECT_EQ(B(u"SELECT precom || '|' || perfre FROM "_s + c.tabela + item), u"0.0000|0.0000"_s);
        suite->Exec(u"UPDATE "_s + c.tabela + u" SET precom = 18.50"_s + item);
    }
}

// Percentages typed into the state-tax and supplier-tax grids, checked as the field's reader
// reads them ("12.5" is 12,5, "0.5" is 0,5, "1.234,5" is 1234,5): none negative, an ICMS rate or
// reduction up to 100 (the ICMS rate with the cost grid's warning), a margin or IPI rate beyond
// it. The refused keep the value read, the accepted are stored.
TEST_F(AbasPeloMenu, TaxPercentagesOutOfTheirRangeAreRefusedInTheStateAndSupplierGrids)
{
    const struct {
        const char *aba;
        const char *grade;
        QString campo, digitado, mensagem;
    } casos[] = {
        {"tsEstaduais", "gdIUF", u"REDSIM"_s, u"-5"_s, u"\"% Redução para Base ST Simples\" não pode ser negativo."_s},
        {"tsEstaduais", "gdIUF", u"PERFCP"_s, u"150"_s,
         u"\"% Fundo de Combate à Pobreza\" deve ser menor ou igual a 100."_s},
        {"tsEstaduais", "gdIUF", u"MVAVEN"_s, u"-1"_s, u"\"MVA Interno (*)\" não pode ser negativo."_s},
        {"tsEstaduais", "gdIUF", u"MVAVEN"_s, u"140"_s, QString()},
        {"tsImpostosFornecedores", "gdIFornecedor", u"PERICM_INT_ORIG"_s, u"150"_s,
         u"Porcentagem de ICMS deve ser menor ou igual a 100"_s},
        {"tsImpostosFornecedores", "gdIFornecedor", u"PERICM_FOR_DEST"_s, u"-12"_s,
         u"\"% ICMS Interestadual no Destino\" não pode ser negativo."_s},
        {"tsImpostosFornecedores", "gdIFornecedor", u"REDICM"_s, u"100,5"_s,
         u"\"% Red. ICMS\" deve ser menor ou igual a 100."_s},
        {"tsImpostosFornecedores", "gdIFornecedor", u"PERIPI"_s, u"-2"_s, u"\"% de IPI\" não pode ser negativo."_s},
        {"tsImpostosFornecedores", "gdIFornecedor", u"PERMVA"_s, u"120"_s, QString()},
        {"tsImpostosFornecedores", "gdIFornecedor", u"PERICM_INT_DEST"_s, u"100"_s, QString()},
        {"tsImpostosFornecedores", "gdIFornecedor", u"REDICM"_s, u"12.5"_s, QString()},
        {"tsImpostosFornecedores", "gdIFornecedor", u"PERICM_FOR_DEST"_s, u"0.5"_s, QString()},
        {"tsImpostosFornecedores", "gdIFornecedor", u"REDICM"_s, u"1.234,5"_s,
         u"\"% Red. ICMS\" deve ser menor ou igual a 100."_s},
        {"tsEstaduais", "gdIUF", u"PERFCP"_s, u"12.5"_s, QString()},
    };
    ASSERT_NE(AbrePeloMenu(), nullptr);
    AbreCamiseta();
    Mostra("pcGeral", "tsImpostos");
    for (const auto &c : casos) {
        SCOPED_TRACE(QString(c.campo + u' ' + c.digitado).toStdString());
        Mostra("pcimpostos", c.aba);
        auto *g = W<DBGrid>(c.grade);
        const QVariant antes = g->DataSet()->FieldByName(c.campo).Value();
        respostas.Clear();
        DigitaNaCelula(g, c.campo, c.digitado);
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        if (!c.mensagem.isEmpty())
            EXPECT_EQ(g->DataSet()->FieldByName(c.campo).Value(), antes);
    }
    EXPECT_EQ(Salva(), QStringList());
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(B(u"SELECT COALESCE(redsim::text, '-') || '|' || COALESCE(perfcp::text, '-') || '|' || mvaven FROM tt_iuf"_s
                + kCamiseta + u" AND estado = 'SP'"_s),
              u"-|12.5000|140.0000"_s);
    EXPECT_EQ(B(u"SELECT concat_ws('|', pericm_int_orig, pericm_int_dest, pericm_for_dest, redicm, permva, peripi)"
                u" FROM tt_ifo"_s + kCamiseta + u" AND codfor = '   101' AND uf_ori = 'SP'"_s),
              u"18.0000|100.0000|0.5000|12.5000|120.0000|0.0000"_s);
}

// "Apaga a imagem" on a product whose stored picture cannot be read here: asked, and the name of
// the picture cleared by the save.
TEST_F(AbasPeloMenu, DeletingAPhotoThatCannotBeReadClearsItsName)
{
    suite->Exec(u"UPDATE tt_pro SET nomimg = 'C:\\FOTOS\\CAMISETA.JPG'"_s + kCamiseta);
    ASSERT_NE(AbrePeloMenu(), nullptr);
    AbreCamiseta();
    auto *apagar = W<QAbstractButton>("sb_apagar");
    MostraOnde(apagar);
    EXPECT_TRUE(W<QLabel>("imIMGPRO")->pixmap().isNull());
    apagar->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Deseja apagar a imagem do produto?"_s});
    EXPECT_EQ(Salva(), QStringList());
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(B(u"SELECT COALESCE(nomimg, '<nulo>') FROM tt_pro"_s + kCamiseta), u"<nulo>"_s);
}

// "Aplicar para NCM" asks for one copy of the model's taxes to the NCM's other products: after
// the save, also one whose copy failed, it is unticked.
TEST_F(AbasPeloMenu, ApplyToTheNcmIsUntickedAfterTheSave)
{
    suite->Exec(uR"(CREATE FUNCTION teste_recusa_iuf() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.codmat = '    4' THEN RAISE EXCEPTION 'copia recusada pelo teste'; END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_recusa_iuf BEFORE INSERT ON tt_iuf FOR EACH ROW EXECUTE FUNCTION teste_recusa_iuf();)"_s);
    const auto limpa =
        qScopeGuard([] { suite->Exec(u"DROP TRIGGER tg_recusa_iuf ON tt_iuf; DROP FUNCTION teste_recusa_iuf();"_s); });
    ASSERT_NE(AbrePeloMenu(), nullptr);
    AbreCamiseta();
    // the T-shirt is its NCM's model
    auto *modelo = W<QCheckBox>("ck_ModeloParaNCM");
    auto *aplicar = W<QCheckBox>("ck_AplicarParaNCM");
    MostraOnde(aplicar);
    ASSERT_TRUE(modelo->isChecked());
    QTest::mouseClick(aplicar, Qt::LeftButton, {}, QPoint(6, aplicar->height() / 2));
    ASSERT_TRUE(aplicar->isChecked());
    const QStringList mensagens = Salva();
    EXPECT_FALSE(tela->Edicao());
    EXPECT_TRUE(mensagens.join(u'|').contains(u"copia recusada pelo teste"_s)) << mensagens.join(u'|').toStdString();
    EXPECT_FALSE(aplicar->isChecked());
}

} // namespace
} // namespace produto
