// A grade item removed with "Exclui" and the product saved with "O&K": what the database then
// holds, read by a second station, and what the screen keeps when the database still uses the
// item (a kit naming it, a sale another station made after the checks). Product 001/71 has three
// items (P, M, G); G carries custom fields, a similar item and, on the screen only, nutrition
// facts and a production index; P and M carry the same kinds of rows, saved.
#include "tela_produto.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljuupsql.h"
#include "platform/widgets/dbcontrols.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMap>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVariant>
#include <functional>
#include <memory>

namespace produto {
namespace {

const char *const kProduto71 = R"(
INSERT INTO td_icm (codtab, resicm) VALUES (901, '0,00'), (902, '18,00') ON CONFLICT DO NOTHING;
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart, class1, class2, class3,
                    class4, unidad, unifor, valcon, codncm, oripro, valest, numite, datcad, sitipi, codenq, sitpis,
                    sitcof, resipi, resirr, codfps, usalot, tipdoc, arrtru, codrgc, codctr, etique, clsxyz, clsabc,
                    brinde, codsaz, montar, codimg, estche, balsim, decima, contra, contro, iiptpr, signat, atu_em)
VALUES ('001', '   71', 'PRODUTO REMOCAO', 'TESTE', 'PRODUTO REMOCAO', 'RM71', 1, '0', 1, 1, 1, 1, 1, 'UN', 'UN', 1,
        '61091000', '0', 'T', 0, localtimestamp(0), '99', '999', '01', '01', '0', '0', 4, 'F', 'N', 'A', 1, 1, 1, 1,
        1, '0', 1, 'F', 1, 'T', 'F', 'F', 'F', 'F', 'P', 2, localtimestamp(0) - interval '1 day');
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred) VALUES
  ('001', '   71', 'SP', 0, 902, '0', 'F', 'N');
)";

// The items and their rows, laid again before each case.
const char *const kItens = R"(
DELETE FROM tt_kit WHERE filite = '001' AND codite = '   71';
DELETE FROM tt_ive WHERE filmat = '001' AND codmat = '   71';
DELETE FROM tt_nut WHERE filmat = '001' AND codmat = '   71';
DELETE FROM tt_itp WHERE filmat = '001' AND codmat = '   71';
DELETE FROM tt_pre WHERE filmat = '001' AND codmat = '   71';
DELETE FROM tt_gra WHERE filmat = '001' AND codmat = '   71';
UPDATE tt_pro SET signat = 2, atu_em = localtimestamp(0) - interval '1 day' WHERE filmat = '001' AND codmat = '   71';
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul, graati, unidad, unifor, valcon, markup) VALUES
  ('001', '   71', 1, 11, 'RM71P', 1, 'T', 'UN', 'UN', 1, 10),
  ('001', '   71', 1, 12, 'RM71M', 1, 'T', 'UN', 'UN', 1, 10),
  ('001', '   71', 1, 13, 'RM71G', 1, 'T', 'UN', 'UN', 1, 10);
INSERT INTO tp_gra (filmat, codmat, codcor, codtam) VALUES ('001', '   71', 1, 11), ('001', '   71', 1, 13);
INSERT INTO tt_sim (codfil, filmat, codmat, codcor, codtam, filsim, codsim, corsim, tamsim) VALUES
  ('001', '001', '   71', 1, 13, '001', '   71', 1, 11),
  ('001', '001', '   71', 1, 11, '001', '   71', 1, 12);
INSERT INTO tt_nut (filmat, codmat, codcor, codtam, porcao, valcal) VALUES
  ('001', '   71', 1, 11, '100 g', 120), ('001', '   71', 1, 12, '200 g', 240);
INSERT INTO tt_itp (codfil, filmat, codmat, codcor, codtam, filins, codins, corins, tamins, qtdins) VALUES
  ('001', '001', '   71', 1, 11, '001', '   71', 1, 12, 2);
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, markup, deside) VALUES
  ('001', 1, '001', '   71', 1, 11, 10, 'R', 20, 0),
  ('001', 1, '001', '   71', 1, 12, NULL, 'R', 20, 0),
  ('001', 1, '001', '   71', 1, 13, NULL, 'R', 20, 0);
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, movest) VALUES
  ('001', '001', '   71', 1, 11, 0, 'T'), ('001', '001', '   71', 1, 12, 0, 'T'), ('001', '001', '   71', 1, 13, 0, 'T')
  ON CONFLICT DO NOTHING;
)";

// The screen with the real save; the operations of tabs not built yet answer as an untouched
// product of these rows does.
class TelaRemovendo : public TelaGravando {
public:
    using TelaGravando::TelaGravando;
    bool Salva() override { return TfrmProduto::Salva(); }
    QString VerificaReferenciaEmUso(const QString &, const QString &) override { return {}; }
    QString ValidaITP() override { return {}; }
    bool ClasseCombustivel() override { return false; }
    void FiltraSugestoesVenda() override {}
    bool ItemEhKit(const QString &, const QString &, const QString &, const QString &) override { return false; }
    void CriaPrecosFaltantes() override {}
    void CompletaPrecosItemGrade() override {}
    bool EhModeloNCM(const QString &, const QString &) override { return false; }
    void AplicaModeloNCM(int, const QString &) override {}
    void cb_UnidadChange() override {}
    // the removed item's prices, in the save's transaction
    void ApagaPrecosItemGrade(const QString &filmat, const QString &sequen) override
    {
        Query q(&SharedDatabase());
        q.SQL().SetText(u"DELETE FROM tt_pre p USING tt_gra g WHERE g.filmat = :F AND g.sequen = CAST(:S AS INTEGER)"
                        u" AND p.filmat = g.filmat AND p.codmat = g.codmat AND p.codcor = g.codcor"
                        u" AND p.codtam = g.codtam"_s);
        q.ParamByName(u"F"_s).SetAsString(filmat);
        q.ParamByName(u"S"_s).SetAsString(sequen);
        q.ExecSQL();
    }
    // the grade items' custom fields hold only their key here
    void PreencheUpdate(TLOJARAUpdateSQL &atualizacao, Query &, const QString &tabela) override
    {
        const QString chave = u" WHERE FILMAT = :OLD_FILMAT AND CODMAT = :OLD_CODMAT AND CODCOR = :OLD_CODCOR"
                              u" AND CODTAM = :OLD_CODTAM"_s;
        atualizacao.SetInsertSQL({u"INSERT INTO %1 (FILMAT, CODMAT, CODCOR, CODTAM)"
                                  u" VALUES (:FILMAT, :CODMAT, CAST(:CODCOR AS INTEGER), CAST(:CODTAM AS INTEGER))"_s.arg(tabela)});
        atualizacao.SetModifySQL({u"UPDATE %1 SET CODMAT = CODMAT"_s.arg(tabela) + chave});
        atualizacao.SetSQL(UpdateKind::Delete, {u"DELETE FROM %1"_s.arg(tabela) + chave});
    }
};

class RemocaoItemTest : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        suite = NovaLoja(u"produto_remocao"_s);
        suite->Exec(QString::fromUtf8(kProduto71));
    }
    void SetUp() override
    {
        TelaProduto::SetUp();
        TfrmProduto::ProdutoNovo = false;
        tipoBanco = std::exchange(TipoBancoLogin, quint8(1));
        estacao = std::make_unique<Connection>(u"estacao_b"_s);
        estacao->SetParams(suite->Geral().Params());
        estacao->Open();
        recalculo = std::exchange(TfrmProduto::AtualizacaoImpostosFornecedor, [](QWidget *) {});
        erros = std::make_unique<TfrmMsgDBError>();
        erros->FormCreate();
        SetModalRunner([this](QDialog &d) {
            if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
                errosBanco << f->TextoExibido();
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        TelaProduto::TearDown();
        erros.reset();
        TfrmProduto::AtualizacaoImpostosFornecedor = recalculo;
        TipoBancoLogin = tipoBanco;
        estacao.reset();
    }
    // Product 001/71 typed into the header, its grade page shown, every combo showing its value.
    void Prepara()
    {
        suite->Exec(QString::fromUtf8(kItens));
        delete tela.data();
        dm.reset();
        dm = std::make_unique<TdmProduto>();
        tela = new TelaRemovendo;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 720);
        tela->show();
        QApplication::setActiveWindow(tela);
        tela->FormCreate();
        tela->FormShow();
        if (W<QComboBox>("cbGrade")->findData(u"1"_s) < 0)
            W<QComboBox>("cbGrade")->addItem(u"COR E TAMANHO"_s, u"1"_s);
        Digita(u"71"_s);
        ASSERT_TRUE(tela->Edicao());
        tela->EstadosFiliais() = {u"SP"_s};
        const QMap<QString, QString> textos{{u"cbRESIPI"_s, u"0,00"_s}, {u"cbRESIRR"_s, u"0,00"_s},
                                            {u"DBTIPDOC"_s, u"Não Informado"_s}};
        for (const char *nome : {"cbTipo", "db_ARRTRU", "cbCTR", "cbDepto", "cbClasse1", "cbClasse2", "cbClasse3",
                                 "cbClasse4", "cbEtique", "cbXYZ", "cbABC", "cbBrinde", "cbSaz", "cb_montar",
                                 "cb_SITIPI", "cb_SITPIS", "cb_SITCOF", "cb_Finalidade", "cbRESIPI", "cbRESIRR",
                                 "DBTIPDOC", "cb_Unidad", "cb_Unifor", "cb_origempro", "cb_CODENQ"}) {
            auto *c = W<DBComboBox>(nome);
            const QString valor = c->GetField()->AsString();
            if (c->findData(valor) < 0)
                c->AddItem(textos.value(QString::fromLatin1(nome), valor), valor);
            c->setCurrentIndex(c->findData(valor));
        }
        if (W<DBComboBox>("DBRESICM")->findData(u"902"_s) < 0)
            W<DBComboBox>("DBRESICM")->AddItem(u"18,00"_s, u"902"_s);
        if (W<DBComboBox>("DBSUBTRI")->findData(u"0"_s) < 0)
            W<DBComboBox>("DBSUBTRI")->AddItem(u"0 - Tributado"_s, u"0"_s);
        W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsgrade"));
        respostas.Clear();
        errosBanco.clear();
    }
    // The current grade item moved to that size.
    void NoItem(int codtam)
    {
        ASSERT_TRUE(dm->Grade->Locate(u"CODTAM"_s, codtam)) << codtam;
    }
    // The G item's nutrition facts and production index typed on the screen, not saved.
    void LinhasNaoGravadas()
    {
        NoItem(13);
        Query &nut = *dm->qr_Nut;
        nut.Append();
        nut.FieldByName(u"PORCAO"_s).SetValue(u"50 g"_s);
        nut.FieldByName(u"VALCAL"_s).SetValue(60);
        nut.Post();
        Query &itp = *dm->qr_Itp;
        itp.Append();
        for (auto [campo, valor] : {std::pair{"FILINS", QVariant(u"001"_s)}, {"CODINS", u"   71"_s}, {"CORINS", 1},
                                    {"TAMINS", 11}, {"QTDINS", 3}})
            itp.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        itp.Post();
    }
    // "Exclui" on the G item, answered Yes.
    void RemoveG()
    {
        NoItem(13);
        respostas.Queue(6);
        Clica("btApagaGrade");
        ASSERT_EQ(respostas.Texts(), QStringList{u"1 Itens de Produtos Similares serão perdidos. \n\r Você deseja "
                                                 u"excluir mesmo assim?"_s});
        ASSERT_FALSE(dm->Grade->Locate(u"CODTAM"_s, 13));
        respostas.Clear();
    }
    // The rows of the G item a list holds on screen, hidden ones included.
    static int LinhasDeG(Query &q)
    {
        const bool filtrada = q.Filtered();
        q.SetFiltered(false);
        const auto volta = qScopeGuard([&q, filtrada] { q.SetFiltered(filtrada); });
        int n = 0;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(u"CODTAM"_s).AsInteger() == 13)
                ++n;
        return n;
    }
    // What the second station reads of product 71: per list, the sizes its rows belong to.
    QString Banco()
    {
        QStringList r;
        for (const char *tabela : {"tt_gra", "tp_gra", "tt_sim", "tt_nut", "tt_itp", "tt_pre", "tt_sal"})
            r << QString::fromLatin1(tabela) + u':'
                     + Valor(*estacao, u"SELECT string_agg(DISTINCT codtam::text, ',') FROM %1"
                                       u" WHERE filmat = '001' AND codmat = '   71'"_s.arg(QString::fromLatin1(tabela)));
        return r.join(u' ');
    }

    std::unique_ptr<Connection> estacao;
    std::unique_ptr<TfrmMsgDBError> erros;
    QStringList errosBanco;   // what the database-error form showed
    std::function<void(QWidget *)> recalculo;
    quint8 tipoBanco = 0;
};

const QString kComoCarregado =
    u"tt_gra:11,12,13 tp_gra:11,13 tt_sim:11,13 tt_nut:11,12 tt_itp:11 tt_pre:11,12,13 tt_sal:11,12,13"_s;
const QString kSemG = u"tt_gra:11,12 tp_gra:11 tt_sim:11 tt_nut:11,12 tt_itp:11 tt_pre:11,12 tt_sal:11,12"_s;

// The removal confirmed and saved takes the item with its custom fields, similar items, the
// nutrition and index rows typed for it and its prices; the other items keep every row.
TEST_F(RemocaoItemTest, ARemovalConfirmedAndSavedDeletesTheItemWithItsRowsAndNothingOfTheOthers)
{
    Prepara();
    ASSERT_EQ(Banco(), kComoCarregado);
    LinhasNaoGravadas();
    const struct {
        const char *lista;
        Query *q;
    } listas[] = {{"custom fields", dm->GradeTP}, {"similar items", dm->Similares}, {"nutrition", dm->qr_Nut},
                  {"production indexes", dm->qr_Itp}};
    for (const auto &l : listas)
        ASSERT_EQ(LinhasDeG(*l.q), 1) << l.lista;
    RemoveG();
    // gone from the screen's lists before the save
    for (const auto &l : listas)
        EXPECT_EQ(LinhasDeG(*l.q), 0) << l.lista;
    SalvaTela(tela, u"produto_remocao_item"_s);
    Clica("btOk");
    EXPECT_TRUE(errosBanco.isEmpty()) << errosBanco.join(u" | "_s).toStdString();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(Banco(), kSemG);
    // the other items' rows as they were
    EXPECT_EQ(Valor(*estacao, u"SELECT string_agg(codtam || '>' || tamsim, ',') FROM tt_sim WHERE filmat = '001'"
                              u" AND codmat = '   71'"_s),
              u"11>12"_s);
    EXPECT_EQ(Valor(*estacao, u"SELECT string_agg(codtam || ':' || COALESCE(precov::text, '-') || ':' || codmoe, ','"
                              u" ORDER BY codtam) FROM tt_pre WHERE filmat = '001' AND codmat = '   71'"_s),
              u"11:10.0000:R,12:-:R"_s);
    EXPECT_EQ(Valor(*estacao, u"SELECT string_agg(porcao, ',' ORDER BY codtam) FROM tt_nut WHERE filmat = '001'"
                              u" AND codmat = '   71'"_s),
              u"100 g,200 g"_s);
}

// A saved nutrition row keeps its item: refused with the nutrition text, every list as it was
// (the item's price row keeps its currency); the save then writes nothing of a removal.
TEST_F(RemocaoItemTest, ASavedNutritionRowRefusesTheRemovalAndTheSaveKeepsTheItem)
{
    Prepara();
    NoItem(12);
    const auto moeda = [this] {
        Query &p = *dm->Preco;
        const bool filtrada = p.Filtered();
        p.SetFiltered(false);
        const auto volta = qScopeGuard([&p, filtrada] { p.SetFiltered(filtrada); });
        return p.Locate(u"CODTAM"_s, 12) ? p.FieldByName(u"CODMOE"_s).AsString() : u"?"_s;
    };
    ASSERT_EQ(moeda(), u"R"_s);
    Clica("btApagaGrade");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Há 1 itens de Informações Nutricionais.\n\rNão é possível excluir item "
                                             u"de grade com Informações Nutricionais. "_s});
    EXPECT_EQ(respostas.Shown().first().caption, u"Aviso."_s);
    EXPECT_EQ(dm->Grade->RecordCount(), 3);
    EXPECT_EQ(moeda(), u"R"_s);
    EXPECT_FALSE(dm->qr_Nut->UpdatesPending());
    respostas.Clear();
    Clica("btOk");
    EXPECT_TRUE(errosBanco.isEmpty()) << errosBanco.join(u" | "_s).toStdString();
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(Banco(), kComoCarregado);
}

// What the database keeps an item for and the screen does not check: a kit naming it (there
// before the removal), a sale another station makes after the checks. The save is refused in
// Portuguese through the database-error form, nothing is written, the removal and the other
// edits stay on screen; once the use is gone the same save writes everything once.
TEST_F(RemocaoItemTest, AUseTheScreenDoesNotCheckRefusesTheSaveWithEveryEditKeptAndTheRetryWrites)
{
    struct Caso {
        const char *uso;
        QString antes, depois, desfaz;
    };
    const Caso casos[] = {
        {"the component of a kit",
         u"INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite)"
         u" VALUES ('001', '    4', 100, 100, '001', '   71', 1, 13, 1)"_s,
         {},
         u"DELETE FROM tt_kit WHERE filite = '001' AND codite = '   71'"_s},
        {"sold by the other station after the checks", {},
         u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam)"
         u" SELECT codfil, sequen, 971, '001', '   71', 1, 13 FROM tt_ven ORDER BY codfil, sequen LIMIT 1"_s,
         u"DELETE FROM tt_ive WHERE filmat = '001' AND codmat = '   71'"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.uso);
        Prepara();
        if (!c.antes.isEmpty())
            estacao->ExecuteDirect(c.antes);
        LinhasNaoGravadas();
        NoItem(11);
        dm->Grade->Edit();
        dm->Grade->FieldByName(u"MARKUP"_s).SetValue(15);
        dm->Grade->Post();
        RemoveG();
        if (!c.depois.isEmpty())
            estacao->ExecuteDirect(c.depois);

        Clica("btOk");
        ASSERT_EQ(errosBanco.size(), 1);
        const QString texto = errosBanco.at(0);
        EXPECT_TRUE(texto.startsWith(u"Não foi possível completar a Transação. Erro: "_s)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(u"Antes de eliminar um código"_s)) << texto.toStdString();
        for (const QString &ingles : {u"violates"_s, u"foreign key"_s, u"ERROR"_s})
            EXPECT_FALSE(texto.contains(ingles, Qt::CaseInsensitive)) << texto.toStdString();
        EXPECT_TRUE(tela->Edicao());
        EXPECT_EQ(Banco(), kComoCarregado);
        EXPECT_EQ(Valor(*estacao, u"SELECT markup FROM tt_gra WHERE filmat = '001' AND codmat = '   71'"
                                  u" AND codtam = 11"_s),
                  u"10.0000"_s);
        // the screen as before the save
        EXPECT_EQ(dm->Grade->RecordCount(), 2);
        EXPECT_FALSE(dm->Grade->Locate(u"CODTAM"_s, 13));
        NoItem(11);
        EXPECT_EQ(dm->Grade->FieldByName(u"MARKUP"_s).AsFloat(), 15);
        EXPECT_FALSE(tela->ReferenciasGrade().contains(u"RM71G"_s));

        // the use gone, the same save goes through
        estacao->ExecuteDirect(c.desfaz);
        errosBanco.clear();
        Clica("btOk");
        EXPECT_TRUE(errosBanco.isEmpty()) << errosBanco.join(u" | "_s).toStdString();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_FALSE(tela->Edicao());
        EXPECT_EQ(Banco(), kSemG);
        EXPECT_EQ(Valor(*estacao, u"SELECT markup FROM tt_gra WHERE filmat = '001' AND codmat = '   71'"
                                  u" AND codtam = 11"_s),
                  u"15.0000"_s);
    }
}

} // namespace
} // namespace produto
