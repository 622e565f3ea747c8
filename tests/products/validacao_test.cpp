// The checks before a product save, against the demo store: a product of two grade items with
// every field the checks read filled and each combo showing its value, then one case per
// problem, each built in the caches (or in the store, for rows the walk reads from the server),
// asserting the exact messages in their order, the tab brought to the front and the
// corrections left in the caches.
#include "tela_produto.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/widgets/dbcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QVariant>
#include <functional>
#include <memory>

namespace produto {
namespace {

// Rows that stay for the whole suite; whatever a case changes in them has to be put back by kLimpa
// or by the test. The td_icm codes 901 (0,00) and 902 (18,00) are the rates the state cases choose
// between. Each grade item has one price row, so the price list has two rows with markup 20.
const char *const kProduto70 = R"(
INSERT INTO td_icm (codtab, resicm) VALUES (901, '0,00'), (902, '18,00') ON CONFLICT DO NOTHING;
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart, class1, class2, class3,
                    class4, unidad, unifor, valcon, codncm, oripro, valest, numite, datcad, sitipi, codenq, sitpis,
                    sitcof, resipi, resirr, codfps, usalot, tipdoc, arrtru, codrgc, codctr, etique, clsxyz, clsabc,
                    brinde, codsaz, montar, codimg, estche, balsim, decima, contra, contro, iiptpr)
VALUES ('001', '   70', 'PRODUTO DE TESTE', 'TESTE', 'PRODUTO DE TESTE', 'TST70', 1, '0', 1, 1, 1, 1, 1, 'UN', 'UN', 1,
        '61091000', '0', 'T', 0, localtimestamp(0), '99', '999', '01', '01', '0', '0', 4, 'F', 'N', 'A', 1, 1, 1, 1,
        1, '0', 1, 'F', 1, 'T', 'F', 'F', 'F', 'F', 'P');
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul, graati, unidad, unifor, valcon, markup) VALUES
  ('001', '   70', 1, 11, 'TST70P', 1, 'T', 'UN', 'UN', 1, 10),
  ('001', '   70', 1, 12, 'TST70M', 1, 'T', 'UN', 'UN', 1, 10);
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred) VALUES
  ('001', '   70', 'SP', 0, 902, '0', 'F', 'N');
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, markup, deside) VALUES
  ('001', 1, '001', '   70', 1, 11, 10, 20, 0), ('001', 1, '001', '   70', 1, 12, 10, 20, 0);
)";

// Rows some cases add in the store, removed after each case.
const char *const kLimpa = R"(
DELETE FROM tt_ean WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_cxg WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_ifo WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_lot WHERE filmat = '001' AND codmat = '   70';
DELETE FROM td_ean WHERE codtab = 970;
DELETE FROM tt_kit WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_itp WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_ict WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_ctt WHERE codfil = '001' AND sequen IN ('70', '71');
UPDATE tt_pro SET contra = 'F', tippro = '0' WHERE filmat = '001' AND codmat = '   70';
UPDATE td_sub SET codsal = NULL WHERE codtab = 1;
DELETE FROM tt_imu WHERE filmat = '001' AND codmat = '   70';
UPDATE tt_cfg SET pro_codlpc = NULL, ckgradepesavel = 'F', obriga_codean = 'F', patiporef = NULL;
)";

// A screen whose answers a case sets through plain members instead of through rows in the store.
// With the defaults nothing is reported: empty texts, no fuel class, no kits. Prepara builds a new
// object each time, so a value set by one case does not reach the next, and it has to be set after
// Prepara.
class TelaValidando : public TelaGravando {
public:
    using TelaGravando::TelaGravando;
    QString referenciaEmUso, indices;
    bool combustivel = false;
    // Each entry is the item's four key parts as ItemEhKit joins them: branch 001, product '
    // 4', then 100/100 gives "001    4100/100", padding included.
    QStringList kits;
    // Filled by the test from the field the validation reported, so that a case's confere can read
    // it.
    QString campoEmFrente;
    QString VerificaReferenciaEmUso(const QString &refbas, const QString &refpro) override
    {
        // Both arguments go into the log, so a test can see that the second one was empty.
        chamadas << u"VerificaReferenciaEmUso(%1,%2)"_s.arg(refbas, refpro);
        return referenciaEmUso;
    }
    QString ValidaITP() override { return indices; }
    bool ClasseCombustivel() override { return combustivel; }
    void FiltraSugestoesVenda() override { chamadas << u"FiltraSugestoesVenda"_s; }
    bool ItemEhKit(const QString &f, const QString &c, const QString &cor, const QString &tam) override
    {
        return kits.contains(f + c + cor + u"/"_s + tam);
    }
};

// Messages as the checks write them: each after line feed + carriage return.
QString M(const QStringList &mensagens)
{
    QString s;
    for (const QString &m : mensagens)
        s += u"\n\r"_s + m;
    return s;
}

// One store serves the whole suite, while screen and data module are rebuilt by each Prepara.
// Edits made through the datasets live in that data module and vanish with it; rows written by SQL
// remain until kLimpa removes them.
class ValidacaoTest : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        suite = NovaLoja(u"produto_validacao"_s);
        suite->Exec(QString::fromUtf8(kProduto70));
    }
    void TearDown() override
    {
        // Puts the dialect back even when a test that switched it left early through a failed
        // ASSERT.
        DefineTipoBanco(1);
        suite->Exec(QString::fromUtf8(kLimpa));
        TelaProduto::TearDown();
    }

    // The screen with product 001/70 in edit mode, every combo showing its value.
    void Prepara(const QString &sql = {})
    {
        // Cleaning here as well as in TearDown matters because one test may call Prepara many
        // times, and the rows of the previous round would otherwise still be there.
        suite->Exec(QString::fromUtf8(kLimpa));
        if (!sql.isEmpty())
            suite->Exec(sql);
        // The screen is deleted before the data module its controls are bound to.
        delete tela.data();
        dm.reset();
        // A new data module starts with fresh caches, so unsaved edits of the previous case are
        // gone.
        dm = std::make_unique<TdmProduto>();
        tv = new TelaValidando;
        tela = tv;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 720);
        tela->show();
        tela->FormCreate();
        Carrega(u"70"_s);
        // Drops the calls logged during the load; the first case compares the whole list exactly.
        tela->chamadas.clear();
        // SP is the sole branch state, which is what separates the SP row from the RJ and MG rows
        // in the state cases.
        tela->EstadosFiliais() = {u"SP"_s};
        dm->Produto->Edit();
        // Display texts for combos whose text differs from the stored value; for the others the
        // stored value doubles as the text.
        const QMap<QString, QString> textos{{u"cbRESIPI"_s, u"0,00"_s}, {u"cbRESIRR"_s, u"0,00"_s},
                                            {u"DBTIPDOC"_s, u"Não Informado"_s}};
        for (const char *nome : {"cbTipo", "db_ARRTRU", "cbCTR", "cbDepto", "cbClasse1", "cbClasse2",
                                 "cbClasse3", "cbClasse4", "cbEtique", "cbXYZ", "cbABC", "cbBrinde", "cbSaz",
                                 "cb_montar", "cb_SITIPI", "cb_SITPIS", "cb_SITCOF", "cb_Finalidade", "cbRESIPI", "cbRESIRR", "DBTIPDOC", "cb_Unidad", "cb_Unifor",
                                 "cb_origempro", "cb_CODENQ"}) {
            // Each combo gets an item for the value its field holds now. Without one it would have
            // nothing to show for that value, and checks on the combos would report a filled
            // field.
            auto *c = W<DBComboBox>(nome);
            const QString valor = c->GetField()->AsString();
            c->AddItem(textos.value(QString::fromLatin1(nome), valor), valor);
        }
        // Choices beyond the stored ones, for cases that pick an exempt situation (2) and a rate
        // above zero (1, shown as 10,00).
        W<DBComboBox>("cb_SITIPI")->AddItem(u"02 - Isento"_s, u"2"_s);
        W<DBComboBox>("cbRESIPI")->AddItem(u"10,00"_s, u"1"_s);
        // The item data must match the codtab values that kProduto70 puts in td_icm.
        W<DBComboBox>("DBRESICM")->AddItem(u"0,00"_s, u"901"_s);
        W<DBComboBox>("DBRESICM")->AddItem(u"18,00"_s, u"902"_s);
        auto *st = W<DBComboBox>("DBSUBTRI");
        // The value is the first character of the text, so "3 - Substituído" is stored as 3; this
        // holds as long as the codes have one digit.
        for (const QString &s : {u"0 - Tributado"_s, u"1 - Não tributado"_s, u"2 - Isento"_s, u"3 - Substituído"_s})
            st->AddItem(s, s.left(1));
        W<DBComboBox>("cbTipo")->AddItem(u"MATERIAL"_s, u"0"_s);
        W<DBComboBox>("cbTipo")->AddItem(u"SERVIÇO"_s, u"1"_s);
        W<QComboBox>("cbGrade")->addItem(u"COR E TAMANHO"_s, 1);
        W<QComboBox>("cbGrade")->setCurrentIndex(0);
    }
    TdmProduto::Tela &T() { return dm->tela; }
    Field &P(const char *campo) { return dm->Produto->FieldByName(QString::fromLatin1(campo)); }
    static Field &C(Query *q, const char *campo) { return q->FieldByName(QString::fromLatin1(campo)); }
    // Edits a field of the row the dataset stands on.
    static void Poe(Query *q, const char *campo, const QVariant &valor)
    {
        if (!q->Editing())
            q->Edit();
        C(q, campo).SetValue(valor);
        q->Post();
    }
    // Rows count from 1, in the order the dataset presents them.
    static void Linha(Query *q, int n) { q->SetRecNo(n); }
    // A copy of the current row appended to the dataset, with changes.
    static void Copia(Query *q, const QVariantMap &mudancas)
    {
        // The values are read before Append, because Append moves to a new empty row.
        QVariantMap valores;
        for (const QString &n : q->FieldNames())
            valores[n] = q->FieldByName(n).Value();
        q->Append();
        // Read-only and calculated fields are passed over. The changes are looked up by the
        // upper-case field name, so a key written in lower case in mudancas would be ignored.
        for (auto it = valores.begin(); it != valores.end(); ++it)
            if (!q->FieldByName(it.key()).ReadOnly() && !q->FieldByName(it.key()).Calculated())
                q->FieldByName(it.key()).SetValue(mudancas.value(it.key().toUpper(), it.value()));
        q->Post();
    }

    // The same object as tela, under its derived type, for setting the answers of the checks.
    TelaValidando *tv = nullptr;
};

// A path runs from the outer tab to the inner one and may end in the name of the control to focus.
// kFederais stops at the tab, and cases add the control to it.
const QStringList kFederais{u"&Produto"_s, u"&Impostos"_s, u"&Federais"_s};
const QStringList kEstaduais{u"&Produto"_s, u"&Impostos"_s, u"&Estaduais"_s, u"gdIUF"_s};

// Table-driven: for each row the store is prepared with sql, monta changes the loaded screen, the
// validation runs, and messages and tab path are compared exactly before confere looks at the
// caches. Message order is part of the expectation, so a check moved within the validation makes a
// row fail even when its text is unchanged.
TEST_F(ValidacaoTest, EachProblemInItsOrderWithItsTextItsTabAndTheCorrectionsKept)
{
    // sql runs before the screen loads and monta after it. An empty erros or aba is an expectation
    // too: no message, or no tab to bring forward. An empty confere is skipped.
    struct Caso {
        const char *nome;
        QString sql;
        std::function<void()> monta;
        QString erros;
        QStringList aba;
        std::function<void()> confere;
    };
    const QString rotuloLista = u"Lista de Produto Controlado"_s;
    // The lambdas capture the fixture and read tv, tela and dm when they run, after Prepara has
    // replaced them. Expected texts are built here, before the first Prepara, so a query inside
    // one may read only rows the cases leave alone.
    const Caso casos[] = {
        {"a complete product passes", {}, [] {}, {}, {}, [&] {
             // The exact list also proves the order: the basic reference is checked, with an empty
             // second argument, before the suggestions are filtered.
             EXPECT_EQ(tela->chamadas, (QStringList{u"VerificaReferenciaEmUso(TST70,)"_s, u"FiltraSugestoesVenda"_s}));
         }},
        // A: only for scale products
        {"controlled without list, no scale", u"UPDATE tt_cfg SET pro_codlpc = 'T'"_s, [&] { W<QCheckBox>("ckCONTRO")->click(); }, {}, {}, {}},
        {"scale product without decimals, controlled without list",
         u"UPDATE tt_cfg SET pro_codlpc = 'T', ckgradepesavel = 'F'"_s,
         [&] {
             // The product has decima F and two grade items, so switching the scale on breaks both
             // scale rules. The message about the list comes first, and it appears because of the
             // scale: the case above ticks the same controlled box without it and passes.
             W<QCheckBox>("chBALSIM")->click();
             W<QCheckBox>("ckCONTRO")->click();
         },
         M({u"Preencha Lista de Produto Controlado do Produto."_s,
            u"Produto pesável (Usa Balança) deve aceitar decimais (Usa Decimais)."_s,
            u"Produto pesável (Usa Balança) está configurado para não receber produtos com grade."_s}),
         {}, {}},
        // D: silent corrections stay in the caches
        {"blank document type, origin, creation date and municipal situation are filled",
         u"INSERT INTO tt_imu (filmat, codmat, codcid) VALUES ('001', '   70', 3550308)"_s,
         [&] {
             // Fields are cleared behind the controls, so the combo is refreshed to show the
             // blank. The municipal row comes from the sql without a situation, and the pass is
             // expected to set N there.
             P("TIPDOC").Clear();
             P("ORIPRO").Clear();
             P("DATCAD").Clear();
             W<DBComboBox>("DBTIPDOC")->Refresh();
         },
         {}, {}, [&] {
             EXPECT_EQ(P("TIPDOC").AsString(), u"N"_s);
             EXPECT_EQ(P("ORIPRO").AsString(), u"0"_s);
             EXPECT_FALSE(P("DATCAD").IsNull());
             dm->qrIMU->First();
             EXPECT_EQ(C(dm->qrIMU, "SITTRI").AsString(), u"N"_s);
         }},
        // E, G: IPI situation against rate and legal framework, in that order
        {"exempt IPI with a rate and a framework outside 301-399", {},
         [&] {
             // Situation 2 with the 10,00 rate gives the first message. The framework is still 999
             // from the store, outside 301-399, and gives the second.
             W<DBComboBox>("cb_SITIPI")->SetValue(u"2"_s);
             W<DBComboBox>("cbRESIPI")->SetValue(u"1"_s);
         },
         M({u"Produto com Código de Situação Tributária do IPI \"02 - Isento\" não deve conter Alíquota maior que zero."_s,
            u"Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção."_s}),
         kFederais + QStringList{u"cbRESIPI"_s}, {}},
        // F: state rows
        {"a repeated state brings the state tab even after an earlier error", {},
         [&] {
             // The same rate error as in the case before, but framework 301 is inside the range,
             // so its message disappears and a single earlier error remains ahead of the state
             // checks.
             W<DBComboBox>("cb_SITIPI")->SetValue(u"2"_s);
             W<DBComboBox>("cbRESIPI")->SetValue(u"1"_s);
             P("CODENQ").SetAsString(u"301"_s);
             // The rows become SP with REGESP 0, SP with 0 again and SP with 1, yet the repetition
             // is expected once.
             Copia(dm->qrIUF, {});
             Copia(dm->qrIUF, {{u"REGESP"_s, 1}});
             // Copia leaves the dataset on the row it appended, so the cursor is taken back to the
             // first.
             Linha(dm->qrIUF, 1);
         },
         M({u"Produto com Código de Situação Tributária do IPI \"02 - Isento\" não deve conter Alíquota maior que zero."_s,
            u"UF repetida: SP."_s}),
         kEstaduais, {}},
        {"a state row without state ends the state checks", {},
         [&] {
             // Row 2 has no state and row 3, RJ, has no rate. One message is expected, which shows
             // that the walk ended at row 2 and did not reach RJ.
             Copia(dm->qrIUF, {{u"ESTADO"_s, QString()}, {u"REGESP"_s, 1}});
             Copia(dm->qrIUF, {{u"ESTADO"_s, u"RJ"_s}, {u"RESICM"_s, QVariant()}});
             Linha(dm->qrIUF, 1);
         },
         M({u"Informe a UF em impostos estaduais do produto."_s}), kEstaduais, {}},
        {"exempt with a rate, substitution without MVA, no rule, a negative reduction elsewhere", {},
         [&] {
             // a branch state's reduction (closed on the screen) as another program stored it: cleared
             dm->qrIUF->Edit();
             // The field is read-only for a branch state, so an ordinary SetValue is not the way
             // in; this stands for a value that came from the store.
             C(dm->qrIUF, "REDINT").SetValueOverReadOnly(5);
             dm->qrIUF->Post();
             // RJ inherits rate 902 (18,00) from the SP row, which conflicts with exemption, and
             // its reduction is -1.
             Copia(dm->qrIUF, {{u"ESTADO"_s, u"RJ"_s}, {u"SUBTRI"_s, u"2"_s}, {u"REDINT"_s, -1}});
             // This copies the RJ row, now the current one, so REDINT is emptied to keep the -1
             // from being reported for MG too. Situation 3 with no MVA and an empty FLGRED give
             // the last two messages.
             Copia(dm->qrIUF, {{u"ESTADO"_s, u"MG"_s}, {u"SUBTRI"_s, u"3"_s}, {u"RESICM"_s, 901},
                               {u"FLGRED"_s, QVariant()}, {u"REDINT"_s, QVariant()}});
             Linha(dm->qrIUF, 1);
         },
         M({u"Produto com ICMS ISENTO não deverá conter Alíquota maior que 0."_s,
            u"% Redução de ICMS para Operações Interestaduais com este Destino não deve ser menor que 0 para UF: RJ."_s,
            u"Informe o MVA interno."_s, u"Informe a Regra para redução de alíquotas: MG."_s}),
         kEstaduais, [&] {
             Linha(dm->qrIUF, 1);
             // The branch state's 5 was silently cleared, while the -1 of RJ stays as typed: a
             // value reported as an error is not corrected.
             EXPECT_TRUE(C(dm->qrIUF, "REDINT").IsNull());
             Linha(dm->qrIUF, 2);
             EXPECT_EQ(C(dm->qrIUF, "REDINT").AsFloat(), -1);
             // The reported field belongs to the first message, the exempt row with a rate, and
             // not to the later ones.
             EXPECT_EQ(tv->campoEmFrente, u"RESICM"_s);
         }},
        // H: product fields; focus only for the description
        {"blank description and basic reference", {},
         [&] {
             // Both edits are refreshed because the fields were cleared directly. Two messages
             // come, but the tab path names the description, the first of them.
             P("DESMAT").Clear();
             P("REFBAS").Clear();
             W<DBEdit>("edDESMAT")->Refresh();
             W<DBEdit>("edREFBAS")->Refresh();
         },
         M({u"Informe a descrição do produto."_s, u"Informe a referência básica."_s}), {u"edDESMAT"_s}, {}},
        {"an observation of 5000 characters passes on PostgreSQL", {},
         [&] { P("OBSERV").SetAsString(QString(5000, u'x')); }, {}, {}, {}},
        {"a fuel without ANP code; a service with IPI rate and no service", {},
         [&] {
             // The fuel answer asks for the ANP code, type 1 with the 10,00 rate is refused, and
             // the stored product has no service code, which gives the third message.
             tv->combustivel = true;
             P("TIPPRO").SetAsString(u"1"_s);
             W<DBComboBox>("cbRESIPI")->SetValue(u"1"_s);
         },
         M({u"Informe o código ANP."_s, u"Serviço não pode conter alíquota de IPI."_s,
            u"Informe a Descrição do Serviço."_s}),
         {u"&Produto"_s, u"&Características"_s}, {}},
        {"PIS by value with a situation that does not allow it", {},
         [&] { P("VLRPIS").SetValue(0.5); },
         M({u"Para informar a Alíquota de PIS por Valor, a situação tributária do PIS precisa ser \"03 - Ope. Trib. "
            u"Alíq Und Med.Pro\", \"49 - Outras Operações de Saída\" ou \"99 - Outras Operações\"."_s}),
         kFederais + QStringList{u"DB_VLRPIS"_s}, {}},
        // K: the basic reference in use elsewhere
        {"basic reference used by another product", {},
         [&] { tv->referenciaEmUso = u"Referência já usada no produto 001/    1."_s; },
         M({u"Referência já usada no produto 001/    1."_s}), {u"&Grade"_s, u"gdGrade"_s}, {}},
        // L: grade items
        {"a repeated reference ends without a period", {},
         [&] {
             // The second item takes the reference of the first, so the two rows collide on
             // TST70P.
             Linha(dm->Grade, 2);
             Poe(dm->Grade, "REFPRO", u"TST70P"_s);
         },
         M({u"Referência repetida: TST70P"_s}), {u"&Grade"_s, u"&Itens"_s, u"gdGrade"_s}, {}},
        {"equal units: conversion 0 becomes 1", {},
         [&] {
             // Both units are UN, so a conversion of 0 can be settled as 1 without asking. Compare
             // the later case, where 2 is refused.
             Linha(dm->Grade, 1);
             Poe(dm->Grade, "VALCON", 0);
             Poe(dm->Grade, "QTDMUL", QVariant());
             // GRAATI is read-only here, so Poe, which uses SetValue, does not serve and the edit
             // is spelled out.
             dm->Grade->Edit();
             C(dm->Grade, "GRAATI").SetValueOverReadOnly(QVariant());
             dm->Grade->Post();
         },
         {}, {}, [&] {
             Linha(dm->Grade, 1);
             EXPECT_EQ(C(dm->Grade, "VALCON").AsFloat(), 1);
             // Zero is checked together with IsNull, because a numeric reading of 0 does not by
             // itself prove that a value was stored.
             EXPECT_EQ(C(dm->Grade, "QTDMUL").AsFloat(), 0);
             EXPECT_FALSE(C(dm->Grade, "QTDMUL").IsNull());
             EXPECT_EQ(C(dm->Grade, "GRAATI").AsString(), u"T"_s);
         }},
        {"reference mode 2: an item without reference gets its defaults and the items' tab",
         u"UPDATE tt_cfg SET patiporef = '2'"_s,
         [&] {
             // In this mode an empty reference is no error: the empty PREPSI and ENVECO are filled
             // with T and F, and the items' tab is brought forward with no control named.
             Linha(dm->Grade, 2);
             Poe(dm->Grade, "REFPRO", QVariant());
             Poe(dm->Grade, "PREPSI", QVariant());
             Poe(dm->Grade, "ENVECO", QVariant());
         },
         {}, {u"&Grade"_s, u"&Itens"_s}, [&] {
             Linha(dm->Grade, 2);
             EXPECT_EQ(C(dm->Grade, "PREPSI").AsString(), u"T"_s);
             EXPECT_EQ(C(dm->Grade, "ENVECO").AsString(), u"F"_s);
             // VIRTUAL is left null, so the defaults do not reach every empty field of the item.
             EXPECT_TRUE(C(dm->Grade, "VIRTUAL").IsNull());
         }},
        {"equal units: conversion 2 is refused and the walk stops there", {},
         [&] {
             // The second item also repeats a reference, but its message is not expected: the
             // refused conversion in row 1 ends the walk before row 2.
             Linha(dm->Grade, 1);
             Poe(dm->Grade, "VALCON", 2);
             Linha(dm->Grade, 2);
             Poe(dm->Grade, "REFPRO", u"TST70P"_s);
         },
         M({u"O valor de conversão deve ser 1 quando as unidades de compra e venda forem iguais."_s}),
         {u"&Grade"_s, u"&Itens"_s, u"gdGrade"_s}, {}},
        {"a grade item without reference", {},
         [&] {
             // The same edit as in reference mode 2, but kLimpa has set patiporef to null, and
             // here it is an error.
             Linha(dm->Grade, 2);
             Poe(dm->Grade, "REFPRO", QVariant());
         },
         M({u"Existem itens de grade sem referência."_s}), {u"&Grade"_s, u"&Itens"_s, u"gdGrade"_s}, {}},
        // M: markups, 0 to 99
        {"markup 99 passes", {}, [&] { Poe(dm->Preco, "MARKUP", 99); }, {}, {}, {}},
        {"markup 99.5 is refused, and its tab comes even after an earlier error", {},
         [&] {
             // The blank description would lead to edDESMAT on its own; the markup error comes
             // later and still decides the tab. 99.5 lies just over the limit of 99 that the case
             // above accepts.
             P("DESMAT").Clear();
             W<DBEdit>("edDESMAT")->Refresh();
             Linha(dm->Preco, 2);
             Poe(dm->Preco, "MARKUP", 99.5);
         },
         M({u"Informe a descrição do produto."_s, u"O valor válido para Markup é de 0% a 99%."_s}),
         {u"&Grade"_s, u"&Tabelas de Preço"_s, u"gdPreco"_s}, {}},
        {"markup -0.01 of a grade item is refused; an empty price discount becomes 0", {},
         [&] {
             // Two changes with different outcomes: the empty discount becomes 0 without a
             // message, while -0.01, just under the lower limit, is refused.
             Poe(dm->Preco, "DESIDE", QVariant());
             Poe(dm->Grade, "MARKUP", -0.01);
         },
         M({u"O valor válido para Markup é de 0% a 99%."_s}), {u"&Grade"_s, u"&Itens"_s, u"gdGrade"_s}, [&] {
             dm->Preco->First();
             EXPECT_EQ(C(dm->Preco, "DESIDE").AsFloat(), 0);
             EXPECT_FALSE(C(dm->Preco, "DESIDE").IsNull());
         }},
        // N: contract
        // the contract box is open for an outsourced product only
        {"a contract without kit and with a grade", {},
         [&] {
             // The type has to change before the contract box is clicked, because click() does
             // nothing on a disabled box. Keys are used so that the combo changes the way it does
             // for a user.
             auto *tipo = W<QComboBox>("cbTipo");
             tipo->setFocus();
             // Goes on until position 2, so the combo needs at least three items; with fewer the
             // index would stop short and the loop would not end.
             while (tipo->currentIndex() < 2)
                 QTest::keyClick(tipo, Qt::Key_Down);
             W<QCheckBox>("chContrato")->click();
         },
         M({u"Informe a Descrição do Serviço."_s, u"Inclua no mínimo um item de Kit."_s,
            u"Produto do tipo contrato não pode ter grade."_s}),
         {u"&Produto"_s, u"&Características"_s, u"cbCODSRV"_s}, {}},
        // Q: sales references and suggestions
        {"ten sales references without class give the class message once",
         u"INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam) "
         u"SELECT '001', 'EAN70' || g, '001', '   70', 1, 11 FROM generate_series(1, 10) g"_s,
         [] {}, M({u"Há Referência de Venda sem classe."_s}),
         {u"&Grade"_s, u"&Referências de Venda"_s, u"gdRefVenda"_s}, {}},
        {"a sales reference equal to the basic reference",
         u"INSERT INTO td_ean (codtab, desean) VALUES (970, 'EAN');"
         u"INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean) "
         u"VALUES ('001', 'TST70', '001', '   70', 1, 11, 970)"_s,
         [] {}, M({u"A Referência Básica do produto não pode ser usada como Referência de venda."_s}), {}, {}},
        {"a grade item suggestion without its subdivision has no condition",
         u"INSERT INTO tt_cxg (codfil, filmat, codmat, filcxg, codcxg, corcxg, tamcxg) "
         u"VALUES ('001', '001', '   70', '001', '    1', 1, NULL)"_s,
         [] {}, M({u"Há sugestões sem condição. (Sugestão de Venda)"_s}), {u"&Produto"_s, u"&Sug. ao Vender"_s},
         [&] { EXPECT_TRUE(tela->chamadas.contains(u"FiltraSugestoesVenda"_s)); }},
        {"production indexes need the purpose 03 to 06",
         u"INSERT INTO tt_itp (codfil, filmat, codmat, codcor, codtam, filins, codins, corins, tamins, qtdins) "
         u"VALUES ('001', '001', '   70', 1, 11, '001', '    3', 100, 100, 2)"_s,
         [&] { P("CODFPS").SetValue(7); },
         M({u"Informe a Finalidade do produto."_s,
            u"Para poder cadastrar índices técnicos de produção, produto deve ter uma das seguintes finalidades:"_s,
            u"03 - Produto em Processo"_s, u"04 - Produto Acabado"_s, u"05 - Subproduto"_s,
            u"06 - Produto Intermediário"_s}),
         {u"&Produto"_s, u"&Características"_s, u"cb_Finalidade"_s}, {}},
        // O: changes of a stored product
        {"a contract in use cannot stop being one",
         u"UPDATE tt_pro SET contra = 'T' WHERE filmat = '001' AND codmat = '   70';"
         u"INSERT INTO tt_ctt (codfil, sequen, filmat, codmat, codcor, codtam) VALUES ('001', '70', '001', '   70', 1, 11)"_s,
         [&] { W<QCheckBox>("chContrato")->click(); },
         M({u"Produto não pode deixar de ser do tipo contrato pois já está sendo usado."_s}),
         {u"&Produto"_s, u"&Características"_s, u"chContrato"_s}, {}},
        {"a covered service cannot become a material",
         u"UPDATE tt_pro SET tippro = '1', codsrv = '1' WHERE filmat = '001' AND codmat = '   70';"
         u"INSERT INTO tt_ctt (codfil, sequen, filmat, codmat, codcor, codtam) VALUES ('001', '71', '001', '    1', 1, 11);"
         u"INSERT INTO tt_ict (codfil, sequen, numite, filmat, codmat, codcor, codtam) VALUES ('001', '71', 1, '001', '   70', 1, 11)"_s,
         [&] { W<DBComboBox>("cbTipo")->SetValue(u"0"_s); },
         M({u"Produto não pode ser do tipo material pois já é cobertura."_s}),
         {u"&Produto"_s, u"&Características"_s, u"cbTipo"_s}, {}},
        // P: a kit inside the kit, its tab in front whatever came before
        {"a kit among the kit's items",
         u"INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite) "
         u"VALUES ('001', '   70', 1, 11, '001', '    4', 100, 100, 1)"_s,
         [&] {
             // Marks the inserted component as a kit, with the key joined as in ItemEhKit. The
             // blank description gives an earlier error, yet the kit tab is the one expected in
             // front.
             tv->kits = {u"001    4100/100"_s};
             P("DESMAT").Clear();
             W<DBEdit>("edDESMAT")->Refresh();
         },
         M({u"Informe a descrição do produto."_s, u"Um kit não pode ser incluído dentro dos itens de kit. Ref: "_s
                                                      + Valor(suite->Geral(), u"SELECT refpro FROM tv_ipr WHERE filmat = '001' "
                                                                              u"AND codmat = '    4' AND codcor = 100 AND codtam = 100"_s)}),
         {u"&Grade"_s, u"Kit-&0"_s, u"gdKit"_s}, [&] { EXPECT_EQ(tv->campoEmFrente, u"REFPRO"_s); }},
        // Q: the balance subdivision in every division; required sales references
        {"a division without the balance subdivision", u"UPDATE td_sub SET codsal = 13 WHERE codtab = 1"_s,
         [&] {
             // The sql sets codsal to 13 for the division while the grade items stand on 11 and
             // 12, so the balance subdivision is absent.
             tela->DefineSubdivisaoSaldo(true);
             // A new parameter value takes effect when the query is opened again, hence the close
             // before it and the open after.
             dm->qr_CodigoSaldo->Close();
             dm->qr_CodigoSaldo->ParamByName(u"CODTAB"_s).SetAsInteger(1);
             dm->qr_CodigoSaldo->Open();
         },
         M({u"É necessário incluir a subdivisão G para cada uma das divisões."_s}),
         {u"&Grade"_s, u"&Itens"_s, u"gdGrade"_s}, {}},
        {"sales references required of every grade item",
         u"UPDATE tt_cfg SET obriga_codean = 'T';"
         u"INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean) "
         u"VALUES ('001', 'EAN7011', '001', '   70', 1, 11, (SELECT MIN(codtab) FROM td_ean))"_s,
         [] {}, M({u"Preencha Referência de Venda do item de grade TST70M - [1-12]"_s}), {}, {}},
        // R: supplier taxes, appended after every other error
        {"a supplier tax row of nulls gives six messages; a repeated state one more",
         u"INSERT INTO tt_ifo (codfil, filmat, codmat, filfor, codfor, uf_ori, oripro, icmtip) VALUES "
         u"('001', '001', '   70', '001', '   101', 'PR', '0', '0'), ('001', '001', '   70', '001', '   101', 'PR', '0', '0')"_s,
         [&] {
             // An ordinary error is added so the order can be seen: it must come before the
             // supplier messages. The expected text is left empty in this row because it needs the
             // supplier's name; the loop below builds it.
             P("DESMAT").Clear();
             W<DBEdit>("edDESMAT")->Refresh();
         },
         {}, {u"&Produto"_s, u"&Impostos"_s, u"For&necedores"_s}, {}},
    };
    for (const Caso &c : casos) {
        // Names the case in the failure output, since all rows share the same assertions.
        SCOPED_TRACE(c.nome);
        Prepara(c.sql);
        // Dialogs recorded during preparation are dropped, so the check below sees those of the
        // case itself.
        respostas.Clear();
        c.monta();
        TfrmProduto::Validacao v;
        // True means the pass ran to its end, with or without messages; errors are read from v. A
        // failed ASSERT ends the test, so the rows after it do not run.
        ASSERT_TRUE(tela->ValidaProduto(v));
        // v lives for one round of the loop and confere takes no argument, so the field is handed
        // over through the screen object.
        tv->campoEmFrente = v.Campo;
        // The row is recognised by the start of its name, so renaming it in the table means
        // changing this text as well.
        if (QString(c.nome).startsWith(u"a supplier tax row"_s)) {
            // COALESCE is needed because joining a null with || makes the whole name null. With no
            // second name the result ends in a space.
            const QString nome = Valor(suite->Geral(), u"SELECT nomcli || ' ' || COALESCE(ultnom, '') FROM tt_cli WHERE filcli = '001' AND codcli = '   101'"_s);
            QStringList fornecedor;
            // The labels stand in the order the messages are expected, one for each empty rate of
            // the row.
            for (const char *rotulo : {"% ICMS Interno na Origem", "% ICMS Interno no Destino",
                                       "% ICMS Interestadual no Destino", "% Red. ICMS", "% MVA", "% de IPI"})
                fornecedor << u"\""_s + QString::fromUtf8(rotulo) + u"\" não informado para o Fornecedor: "_s + nome
                                  + u"  na UF: PR"_s;
            const QString seis = M(fornecedor);
            // Two identical rows: six messages for the first, then the repeated state, then six
            // for the second, thirteen in all. The repetition is reported before the second row's
            // own fields.
            EXPECT_EQ(v.ErrosFornecedor, seis + M({u"UF: PR repetida para o Fornecedor: "_s + nome + u"."_s}) + seis);
            // Erros already contains the supplier messages at its end, so ErrosFornecedor is a
            // copy of that part and not an addition to it.
            EXPECT_EQ(v.Erros, M({u"Informe a descrição do produto."_s}) + v.ErrosFornecedor);
        } else {
            EXPECT_EQ(v.Erros, c.erros);
            EXPECT_TRUE(v.ErrosFornecedor.isEmpty());
        }
        EXPECT_EQ(v.Aba, c.aba);
        // No case in the table may give a warning or open a dialog; those have tests of their own
        // below.
        EXPECT_TRUE(v.Avisos.isEmpty()) << v.Avisos.toStdString();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        // Calling an empty std::function throws, so rows without a confere are skipped.
        if (c.confere)
            c.confere();
    }
}

// With the settings on D, an unfilled field goes to Avisos and leaves Erros empty, so the caller
// can tell a warning from a refusal.
TEST_F(ValidacaoTest, WantedFieldsAreWarningsNotErrors)
{
    Prepara();
    // Scale and controlled together make the list matter. Decimals are switched on as well, since
    // a scale product without them would give an error.
    W<QCheckBox>("chBALSIM")->click();
    W<QCheckBox>("chDECIMA")->click();
    W<QCheckBox>("ckCONTRO")->click();
    // This has to follow Prepara, whose kLimpa sets obriga_codean and ckgradepesavel back to F.
    // The T lets a scale product keep its grade.
    suite->Exec(u"UPDATE tt_cfg SET obriga_codean = 'D', pro_contro = 'D', ckgradepesavel = 'T'"_s);
    TfrmProduto::Validacao v;
    ASSERT_TRUE(tela->ValidaProduto(v));
    // Put back before the expectations. kLimpa does not reset pro_contro, so later tests depend on
    // this line for it.
    suite->Exec(u"UPDATE tt_cfg SET obriga_codean = 'F', pro_contro = NULL, ckgradepesavel = 'F'"_s);
    EXPECT_TRUE(v.Erros.isEmpty()) << v.Erros.toStdString();
    // The title is read from the screen, so the expected text follows the label the user sees.
    const QString classificacao = W<QGroupBox>("gb_class")->title();
    // One warning for the classification, then one for each grade item in list order, with its
    // reference and its codcor-codtam pair.
    EXPECT_EQ(v.Avisos, M({u"O campo "_s + classificacao + u" não foi preenchido."_s,
                           u"O campo Referência de Venda não foi preenchido no item de grade TST70P - [1-11]"_s,
                           u"O campo Referência de Venda não foi preenchido no item de grade TST70M - [1-12]"_s}));
}

// A grade item is a kit when it has components of its own: the demo kit's item is, its
// components are not.
TEST_F(ValidacaoTest, TheKitQuestionCountsTheItemsOwnComponents)
{
    // The plain form is used because TelaValidando replaces ItemEhKit; here the real query has to
    // answer.
    TfrmProduto frame;
    EXPECT_TRUE(frame.ItemEhKit(u"001"_s, u"    4"_s, u"100"_s, u"100"_s));
    EXPECT_FALSE(frame.ItemEhKit(u"001"_s, u"    1"_s, u"1"_s, u"12"_s));
    EXPECT_FALSE(frame.ItemEhKit(u"001"_s, u"    3"_s, u"100"_s, u"100"_s));
}

// The same 5000 characters pass in the table above with dialect 1; here dialect 0 refuses them,
// with the length and the limit of 4000 in the message.
TEST_F(ValidacaoTest, TheObservationLimitAppliesWithTheOracleDialectOnly)
{
    Prepara();
    P("OBSERV").SetAsString(QString(5000, u'x'));
    // Switched after Prepara and back right after the pass, so the preparation and the other
    // statements run with the usual dialect.
    DefineTipoBanco(0);
    TfrmProduto::Validacao v;
    ASSERT_TRUE(tela->ValidaProduto(v));
    DefineTipoBanco(1);
    EXPECT_EQ(v.Erros, M({u"Campo observação possui 5000 caracteres. O limite é 4000."_s}));
    EXPECT_EQ(v.Aba, (QStringList{u"&Produto"_s, u"Observação do Produto"_s, u"reOBSERVPRO"_s}));
}

// The answer codes are 7 for No and 6 for Yes. A stored product without items brings up a
// question, whereas a new one gets an error and no question.
TEST_F(ValidacaoTest, WithoutGradeItemsANewProductIsRefusedAndAnExistingOneAsks)
{
    // existing product: No ends the pass with nothing collected; Yes goes on
    for (const int resposta : {7, 6}) {
        Prepara();
        // Rows are deleted from the loaded dataset, so the store keeps its items and the next
        // Prepara finds them again.
        while (!dm->Grade->IsEmpty())
            dm->Grade->Delete();
        respostas.Clear();
        // The answer is queued before the pass, because the dialog is shown and answered inside
        // ValidaProduto.
        respostas.Queue(resposta);
        TfrmProduto::Validacao v;
        EXPECT_EQ(tela->ValidaProduto(v), resposta == 6);
        // An ASSERT, because first() on an empty list is not allowed.
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Texts().first(),
                  u"Confirma gravação de produto sem itens de grade?\r\nO produto somente poderá ser utilizado nas "
                  u"transações se tiver 1 item de grade informado."_s);
        EXPECT_TRUE(v.Erros.isEmpty());
    }
    // a new product
    Prepara();
    while (!dm->Grade->IsEmpty())
        dm->Grade->Delete();
    // Leaves edit mode before the values are read, so the copy is taken from the row as it was
    // loaded.
    dm->Produto->Cancel();
    QVariantMap valores;
    for (const QString &n : dm->Produto->FieldNames())
        valores[n] = P(n.toLatin1().constData()).Value();
    // The insert state is what makes the product new to the validation; the values are copied so
    // that no other check has anything to report.
    dm->Produto->Insert();
    for (auto it = valores.begin(); it != valores.end(); ++it)
        dm->Produto->FieldByName(it.key()).SetValue(it.value());
    // A code that differs from the stored product's, so the row does not pass for product 70.
    P("CODMAT").SetAsString(u"   71"_s);
    respostas.Clear();
    TfrmProduto::Validacao v;
    // The pass reaches its end although it finds an error: a false result belongs to the user's
    // No, as in the loop above.
    EXPECT_TRUE(tela->ValidaProduto(v));
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(v.Erros, M({u"Inclua no mínimo um item de grade."_s}));
    EXPECT_EQ(v.Aba, (QStringList{u"&Grade"_s, u"&Itens"_s}));
}

// A product with batches: "Usa lote?" switched off by the user is turned on again with the warning
// at once; a product stored without it, or with it and left so, is not warned nor changed.
TEST_F(ValidacaoTest, BatchesOfTheProductTurnUsaLoteOnOnlyWhenTheUserSwitchedItOff)
{
    const QString aviso = u"Produto já possui Lotes vinculados, opção \"Usa lote?\" não pode ser desativada."_s;
    // avisos holds the dialogs expected during the pass, and fica the value USALOT must have after
    // it.
    struct Caso {
        const char *nome;
        QString guardado;   // USALOT as stored
        QString digitado;   // what the user left in the box (empty: untouched)
        QStringList avisos;
        QString fica;
    };
    const Caso casos[] = {
        {"switched off by the user", u"T"_s, u"F"_s, {aviso}, u"T"_s},
        {"stored on, left on", u"T"_s, QString(), {}, u"T"_s},
        {"stored off, left off", u"F"_s, QString(), {}, u"F"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The value is put in for %1 after the adjacent literals have been joined into one text.
        // Prepara removes the lot of the previous round first, so L70 is inserted once per case.
        Prepara(u"UPDATE tt_pro SET usalot = '%1' WHERE codmat = '   70';"
                u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot) "
                u"VALUES ('001', '70', '001', '   70', 1, 11, 'L70')"_s.arg(c.guardado));
        // An empty digitado leaves the field untouched, which is how the last two cases differ
        // from a user who switched the box.
        if (!c.digitado.isEmpty())
            P("USALOT").SetAsString(c.digitado);
        respostas.Clear();
        TfrmProduto::Validacao v;
        ASSERT_TRUE(tela->ValidaProduto(v));
        // The warning is a dialog shown at once, so it is looked for among the answers and not in
        // v.
        EXPECT_EQ(respostas.Texts(), c.avisos);
        EXPECT_EQ(P("USALOT").AsString(), c.fica);
        EXPECT_TRUE(v.Erros.isEmpty()) << v.Erros.toStdString();
    }
}

// Each case sets the mask, types a location into the first item and reads what the pass left in
// the cache.
TEST_F(ValidacaoTest, TheLocationMaskStoresTypedLocationsInTheirMaskedFormAndNeverErasesThem)
{
    struct Caso {
        QString mascara, digitado, gravado;
    };
    // In the first row the hyphens are dropped and the letter stays: A-01-02 becomes A0102. With
    // no mask the same text is kept whole.
    const Caso casos[] = {
        {u"999999;0;_"_s, u"A-01-02"_s, u"A0102"_s},
        {QString(), u"A-01-02"_s, u"A-01-02"_s},
        // a mask of neither digits nor letters filters to nothing: the location stays as typed
        {u">cccccc;1;_"_s, u"A-01"_s, u"A-01"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mascara.toStdString());
        // A null QString becomes the SQL word NULL, while any other mask is put in quotes. kLimpa
        // inside Prepara does not touch mask_locali, so the value set here is still there for the
        // load.
        suite->Exec(u"UPDATE tt_cfg SET mask_locali = %1"_s.arg(c.mascara.isNull() ? u"NULL"_s : u"'"_s + c.mascara + u"'"_s));
        Prepara();
        Linha(dm->Grade, 1);
        Poe(dm->Grade, "LOCALI", c.digitado);
        TfrmProduto::Validacao v;
        ASSERT_TRUE(tela->ValidaProduto(v));
        EXPECT_TRUE(v.Erros.isEmpty()) << v.Erros.toStdString();
        // The cursor is placed again, since the pass walks the items and its final row is not
        // taken for granted.
        Linha(dm->Grade, 1);
        EXPECT_EQ(C(dm->Grade, "LOCALI").AsString(), c.gravado);
    }
    // The setting is outside what kLimpa restores, so it is set here for the tests that follow.
    suite->Exec(u"UPDATE tt_cfg SET mask_locali = '>cccccc;1;_'"_s);
}

} // namespace
} // namespace produto
