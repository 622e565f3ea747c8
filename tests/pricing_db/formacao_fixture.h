// The small store of the price formation tests: branches, a supplier, grade items with their
// price tables and the work rows of purchases (with a document) and of the registration
// (without one); a station logged in branch 001; helpers that drive the screen as a user does.
#pragma once
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "pricing/ljffmcpr.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

namespace formacao {

// Branch 003 taxes the profit (TIPLUC "R"); table 94 sells for it. Table 93 is deactivated.
// Items 901..907 of branch 001; the work rows: one purchase row per item in document
// "NF 1/100" (series "1 ", sub-series none) in table 91, item 903 in table 94, item 907 also in
// document "NF 1/200"; items 908 and 909 carry the filter cases.
inline const char *const kLojaFormacao = R"SQL(
INSERT INTO td_fil (codfil, filati, ufloja, regtri, tipluc) VALUES
  ('001', 'T', 'SP', 'N', 'P'), ('002', 'T', 'RJ', 'N', 'P'), ('003', 'T', 'MG', 'S', 'R')
ON CONFLICT (codfil) DO NOTHING;
UPDATE td_fil SET ufloja = 'SP', regtri = 'N', tipluc = 'P' WHERE codfil = '001';
UPDATE td_fil SET ufloja = 'MG', regtri = 'S', tipluc = 'R' WHERE codfil = '003';
UPDATE tt_cfg SET pre_psi_utiliza = 'T', fpv_preco_simulado = 'F';
INSERT INTO tt_cli (filcli, codcli, nomcli) VALUES ('001', '   901', 'FORNECEDOR FORMACAO')
ON CONFLICT DO NOTHING;
INSERT INTO tt_tpr (codfil, codpre, despre, fildes, varejo, signat) VALUES
  ('001', 91, 'TABELA VAREJO', NULL, 0, 2), ('001', 92, 'TABELA ATACADO', '002', 1, 2),
  ('001', 93, 'TABELA DESATIVADA', NULL, 0, -2), ('001', 94, 'TABELA LUCRO REAL', '003', 3, 2);
INSERT INTO td_div (codtab, nomdiv) VALUES (91, 'COR FPV');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (9101, 91, 'AZUL', 1);
INSERT INTO td_sub (codtab, nomsub) VALUES (91, 'TAMANHO FPV');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub) VALUES (9111, 91, 'M', 1);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (91, 'GRADE FPV', 91, 91);
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, oripro, codgra)
SELECT '001', lpad(n::text, 5), 'PRODUTO ' || n, 'ESPEC ' || n, '0', 91 FROM generate_series(901, 909) n;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, prepsi)
SELECT '001', lpad(n::text, 5), 9101, 9111, 'REF' || n, CASE WHEN n = 906 THEN 'T' ELSE 'F' END
  FROM generate_series(901, 909) n;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, multip)
SELECT '001', 91, '001', lpad(n::text, 5), 9101, 9111, 10, CASE WHEN n IN (905, 906) THEN 1.1 END
  FROM generate_series(901, 909) n WHERE n <> 903;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES
  ('001', 94, '001', '  903', 9101, 9111, 10),
  ('001', 92, '001', '  908', 9101, 9111, 10), ('001', 93, '001', '  908', 9101, 9111, 10);
INSERT INTO tw_fpv (codfil, sequen, codser, subser, numnot, numite, docume, filmat, codmat, codcor, codtam,
                    filfor, codfor, cusaqs, perluc, markup, vlrmrk, persoc, perire, perdif, atucus, datcmp)
SELECT '001', '       100', '1 ', NULL, '      100', n - 900, 'NF 1/100', '001', lpad(n::text, 5), 9101, 9111,
       '001', '   901', CASE n WHEN 904 THEN 5 WHEN 905 THEN 50 ELSE 100 END, CASE WHEN n = 906 THEN 20 END, NULL,
       CASE n WHEN 901 THEN 100 WHEN 904 THEN 10 WHEN 905 THEN -10 END,
       CASE WHEN n = 903 THEN 9 END, CASE WHEN n = 903 THEN 15 END, 0, 'T', DATE '2026-03-10'
  FROM generate_series(901, 907) n;
INSERT INTO tw_fpv (codfil, sequen, codser, subser, numnot, numite, docume, filmat, codmat, codcor, codtam,
                    filfor, codfor, cusaqs, atucus, datcmp) VALUES
  ('001', '       200', '1 ', NULL, '      200', 1, 'NF 1/200', '001', '  907', 9101, 9111, '001', '   901', 100, 'T',
   DATE '2026-03-10');
)SQL";

// Item 908: five purchases with their variations, two sub-series of one number, a purchase
// that does not update the cost, two more price tables (92 active, 93 deactivated); item 909:
// one purchase, its last purchase pointer and a formation date; and its registration row.
inline const char *const kCasosFiltro = R"SQL(
INSERT INTO tw_fpv (codfil, sequen, codser, subser, numnot, numite, docume, filmat, codmat, codcor, codtam,
                    filfor, codfor, cusaqs, perdif, atucus, datcmp) VALUES
  ('001', '       301', '1 ', NULL,  '      301', 1, 'V-6',  '001', '  908', 9101, 9111, '001', '   901', 50, -6, 'T', DATE '2026-01-05'),
  ('001', '       302', '1 ', NULL,  '      302', 1, 'V-5',  '001', '  908', 9101, 9111, '001', '   901', 50, -5, 'T', DATE '2026-02-05'),
  ('001', '       303', '1 ', NULL,  '      303', 1, 'V0',   '001', '  908', 9101, 9111, '001', '   901', 50, 0, 'T', DATE '2026-03-05'),
  ('001', '       304', '1 ', '  A', '      303', 1, 'V10',  '001', '  908', 9101, 9111, '001', '   901', 50, 10, 'T', DATE '2026-04-05'),
  ('002', '       305', '1 ', NULL,  '      305', 1, 'V11',  '001', '  908', 9101, 9111, '001', '   901', 50, 11, 'T', DATE '2026-05-05'),
  ('001', '       306', '1 ', NULL,  '      306', 1, 'SEMCUSTO', '001', '  908', 9101, 9111, '001', '   901', 50, 0, 'F', DATE '2026-05-05'),
  ('001', '       401', '1 ', NULL,  '      401', 1, 'ULTIMA', '001', '  909', 9101, 9111, '001', '   901', 70, 0, 'T', DATE '2026-05-06'),
  ('001', '       402', '1 ', NULL,  '      402', 1, 'ANTERIOR', '001', '  909', 9101, 9111, '001', '   901', 60, 0, 'T', DATE '2026-04-06'),
  (NULL,  NULL,         NULL, NULL,  NULL,        NULL, 'CADASTRO', '001', '  909', 9101, 9111, '001', '   901', 80, 0, 'T', NULL);
UPDATE tt_gra SET filcom = '001', seqcom = '       401', itecom = 1, datfpv = TIMESTAMP '2025-06-01 00:00:00'
 WHERE filmat = '001' AND codmat = '  909';
)SQL";

// The session of a PostgreSQL login in branch 001 on a station of the test's own.
class Estacao {
public:
    Estacao()
    {
        SetUserTemporaryFolder(pasta_.filePath(QStringLiteral("tmp")));
        DefineTipoBanco(1);
        FilialTrabalho = QStringLiteral("001");
        UsuarioFilial = QStringLiteral("001");
        UsuarioCodigo = QStringLiteral("     1");
    }
    ~Estacao()
    {
        SetModalRunner(nullptr);
        SetUserTemporaryFolder(QString());
    }

private:
    QTemporaryDir pasta_;
};

inline QStringList Coluna(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0).AsString();
    return out;
}

// What drives one screen.
struct Tela {
    TfrmFmcPre *form = nullptr;
    Tela() : form(new TfrmFmcPre) { form->resize(1280, 760); }
    ~Tela()
    {
        if (form) {
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            delete form;
        }
    }
    template <typename T = QWidget>
    T *W(const char *nome) const
    {
        T *w = form->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    Query &Itens() const { return form->ItensCompra(); }
    DBGrid *Grade() const { return W<DBGrid>("grdItens"); }
    void Digita(const char *edit, const QString &texto)
    {
        auto *e = W<QLineEdit>(edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        Q_EMIT e->editingFinished();
    }
    // The row of an item (and document) made current in the grid.
    bool Linha(const QString &codmat, const QString &docume = QString())
    {
        Query &q = Itens();
        const bool achou = docume.isEmpty() ? q.Locate(QStringLiteral("CODMAT"), codmat)
                                            : q.Locate(QStringLiteral("CODMAT;DOCUME"), QVariantList{codmat, docume});
        if (achou)
            Grade()->setCurrentIndex(Grade()->model()->index(Grade()->CurrentLine(), 0));
        return achou;
    }
    // Types into a cell of the current row: its editor, the text, Enter. A number is typed
    // with the station's decimal separator.
    void DigitaCelula(const QString &campo, const QString &texto)
    {
        DBGrid *g = Grade();
        Query &q = Itens();
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        auto *e = g->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr) << campo.toStdString();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QString t = texto;
        t.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
        QTest::keyClicks(e, t);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    double Num(const char *campo) const { return Itens().FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QString Txt(const char *campo) const { return Itens().FieldByName(QString::fromLatin1(campo)).AsString(); }
    // Every listed row as "DOCUME CODMAT CODPRE", in list order.
    QStringList Linhas() const
    {
        QStringList out;
        Query &q = Itens();
        if (!q.Active())
            return out;
        const int atual = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            out << QStringLiteral("%1 %2 %3").arg(q.FieldByName(QStringLiteral("DOCUME")).AsString(),
                                                  q.FieldByName(QStringLiteral("CODMAT")).AsString().trimmed(),
                                                  q.FieldByName(QStringLiteral("CODPRE")).AsString());
        q.SetRecNo(atual);
        return out;
    }
};

} // namespace formacao
