// The manifest screen as the note and save tests drive it: the screen with its data module, the
// partner lookup, the NF group dialog and the authorisation dialog on the suite's database;
// typing into the lines grid as a user does, answering the NF group dialog and the supervisor.
#pragma once
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"
#include "foundation/ljufnger_dialeto.h"
#include "shipping/ljdgrpnf.h"
#include "shipping/ljdroman.h"
#include "shipping/ljfgrpnf.h"
#include "shipping/ljfroman.h"
#include "shipping/romaneio_teste.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QApplication>
#include <QBitArray>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

class TelaRomaneioBase : public ::testing::Test {
protected:
    // The suite's database: set by each test class's SetUpTestSuite.
    virtual DatabaseSuite &Suite() const = 0;

    void SetUp() override
    {
        DefineTipoBanco(1);
        FilialTrabalho = QStringLiteral("001");
        UsuarioFilial = QStringLiteral("001");
        UsuarioCodigo = QStringLiteral("     2");
        UsuarioApelido = QStringLiteral("GERENTE");
        PermissoesSessao = QBitArray(1000);
        dmPar = new TdmAchaPar(Suite().Db());
        par = new TfrmAchaPar;
        dmGrupo = new TdmGrupoNf(Suite().Geral());
        grupo = new TfrmGrupoNf;
        autoriza = new TfrmAutoriza;
        dm = new TdmRomaneio(Suite().Geral());
        tela = new TfrmRomaneio;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 640);
        tela->show();
        SetModalRunner([this](QDialog &d) {
            if (&d == grupo)
                return AtendeGrupo();
            if (&d == autoriza)
                return AtendeSupervisor();
            if (outroDialogo)
                return outroDialogo(d);
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        delete tela;
        delete dm;
        delete autoriza;
        delete grupo;
        delete dmGrupo;
        delete par;
        delete dmPar;
        PermissoesSessao = QBitArray();
        DefineTipoBanco(0);
    }

    template <typename T>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    Query &Itens() const { return *dm->qrItem; }
    QString Item(const char *campo) const { return Itens().FieldByName(QString::fromLatin1(campo)).AsString(); }
    QString Cabecalho(const char *campo) const
    {
        return dm->qrRomaneio->FieldByName(QString::fromLatin1(campo)).AsString();
    }
    QString Banco(const QString &sql) const { return Valor(Suite().Db(), sql); }

    // Opens a manifest by its typed branch and number.
    void AbreNumero(const QString &numero, const QString &filial = QStringLiteral("001"))
    {
        DefineValorComboDominio(W<QComboBox>("EditFilial"), filial);
        auto *e = W<QLineEdit>("EditCodigo");
        e->setText(numero);
        Q_EMIT e->editingFinished();
    }
    // A new manifest with the driver 001/205.
    void NovoComMotorista()
    {
        W<QPushButton>("BtnNovo")->click();
        tela->ConfirmaMot(QStringLiteral("001"), QStringLiteral("   205"));
    }
    void Desfaz()
    {
        if (tela->TemAlteracoes())
            respostas.Queue(mb::IDYES);
        W<QPushButton>("BtnDesfaz")->click();
        respostas.Clear();
    }

    // Types into a cell of the current line as a user does: the cell's editor, the text (a
    // branch chosen by its code), Enter.
    void DigitaCelula(const QString &campo, const QString &texto)
    {
        DBGrid *g = W<DBGrid>("gdItens");
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        if (auto *combo = g->findChild<QComboBox *>()) {
            combo->setCurrentIndex(combo->findData(texto));
            QTest::keyClick(combo, Qt::Key_Return);
        } else {
            auto *e = g->findChild<QLineEdit *>();
            ASSERT_NE(e, nullptr) << campo.toStdString();
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, texto);
            QTest::keyClick(e, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types a note's four boxes into the current line.
    void DigitaNota(const QString &filial, const QString &serie, const QString &ecf, const QString &numero)
    {
        DigitaCelula(QStringLiteral("FILVEN"), filial);
        DigitaCelula(QStringLiteral("CODSER"), serie);
        DigitaCelula(QStringLiteral("NUMECF"), ecf);
        DigitaCelula(QStringLiteral("NUMNOT"), numero);
    }

    // The NF group dialog as the test answers it: April's notes searched, the notes of these
    // numbers ticked (trimmed), the row of the first one current, OK; or Cancel when
    // cancelaGrupo is set.
    QStringList notasDoGrupo;
    bool cancelaGrupo = false;
    int dialogosGrupo = 0;
    int AtendeGrupo()
    {
        ++dialogosGrupo;
        grupo->setResult(QDialog::Rejected);
        if (cancelaGrupo)
            return QDialog::Rejected;
        grupo->show();
        auto *periodo = grupo->findChild<QCheckBox *>(QStringLiteral("ckPeriodo"));
        periodo->setChecked(true);
        grupo->findChild<QDateEdit *>(QStringLiteral("dtDe"))->setDate(QDate(2026, 4, 1));
        grupo->findChild<QDateEdit *>(QStringLiteral("dtAte"))->setDate(QDate(2026, 4, 30));
        // the last result is dropped (its marks first, so no question is asked)
        if (grupo->findChild<QPushButton *>(QStringLiteral("btCancelar"))->isEnabled()) {
            dmGrupo->qr_DinGrupo->CancelUpdates();
            grupo->Cancelar();
        }
        grupo->Pesquisar();
        Query &notas = *dmGrupo->qr_DinGrupo;
        int primeira = 0;
        for (notas.First(); notas.Active() && !notas.Eof(); notas.Next())
            if (notasDoGrupo.contains(notas.FieldByName(QStringLiteral("NUMNOT")).AsString().trimmed())) {
                grupo->AlternaMarca();
                if (!primeira)
                    primeira = notas.RecNo();
            }
        if (notas.Active())
            notas.SetRecNo(primeira ? primeira : 1);
        grupo->Confirmar();
        grupo->hide();
        return grupo->result();
    }

    // The authorisation dialog: the supervisor's name and password typed and confirmed; Esc
    // when supervisor is empty.
    QString supervisor = QStringLiteral("SUPERVISOR");
    QString senhaSupervisor = QStringLiteral("741596");
    int dialogosSupervisor = 0;
    int AtendeSupervisor()
    {
        ++dialogosSupervisor;
        autoriza->setResult(QDialog::Rejected);
        autoriza->show();
        if (supervisor.isEmpty()) {
            autoriza->btnSaiClick();
        } else {
            autoriza->findChild<QLineEdit *>(QStringLiteral("edNome"))->setText(supervisor);
            autoriza->findChild<QLineEdit *>(QStringLiteral("edSenha"))->setText(senhaSupervisor);
            autoriza->btnOkClick();
        }
        autoriza->hide();
        return autoriza->result();
    }
    std::function<int(QDialog &)> outroDialogo;

    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmGrupoNf *dmGrupo = nullptr;
    TfrmGrupoNf *grupo = nullptr;
    TfrmAutoriza *autoriza = nullptr;
    TdmRomaneio *dm = nullptr;
    TfrmRomaneio *tela = nullptr;
};
