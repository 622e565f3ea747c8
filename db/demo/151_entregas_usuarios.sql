-- The people of the delivery day, one user per role of the shipping floor, each with a login
-- role of the same name (member of the users' group of 120_usuarios_filiais.sql), an
-- external code of ten digits (typed or scanned after "U" at the picking and packing
-- scanner) and a password of digits only (the scanner's entry turns letters to upper case,
-- so a password with letters could not be typed there). The database password and the
-- system password are the same; the system password is stored as the program stores it,
-- the upper-case hexadecimal MD5 of the password.
--   SEPARADOR   picker: picking (83) and partial picking (176); the row also keeps the
--               legacy digests of the same password, so both comparisons of the scanner
--               identification find it
--   CONFERENTE  goods checker: goods checking (306) and the picking permission the scanner
--               identification asks of both modes (83)
--   EMBALADOR   packer: volume assembly (84)
--   SUPERVISOR  confirms volumes (84), redoes them (85), un-delivers or cancels manifest
--               lines (163), accepts an out-of-plan separation (213), closes a picking with
--               differences (431)
--   EXPEDIDOR   dispatcher: load manifests (86), load-content printing (248), load
--               distribution (253)
-- Every one may log in to the program (307).

DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT * FROM (VALUES ('SEPARADOR', '418263'), ('CONFERENTE', '529374'), ('EMBALADOR', '630485'),
                                 ('SUPERVISOR', '741596'), ('EXPEDIDOR', '852607')) AS v(nome, senha) LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r.nome) THEN
      BEGIN  -- another installation may create it at the same moment
        EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', r.nome, r.senha, qualdono() || '_USUARIOS');
      EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
      END;
    END IF;
  END LOOP;
END $$;

-- SENHA1/SENHA2 of the picker: the legacy digests of branch 001, user 8 and "418263".
INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, codext, signat, csenha, senha1, senha2, filatv, cfgini) VALUES
  ('001', '     8', 'SEPARADOR',  'RAFAEL DA SEPARAÇÃO',    '0000001001', 2, upper(md5('418263')),
   '2013308774', '3907518138', NULL, 'F'),
  ('001', '     9', 'CONFERENTE', 'BEATRIZ DA CONFERÊNCIA', '0000001002', 2, upper(md5('529374')), NULL, NULL, NULL, 'F'),
  ('001', '    10', 'EMBALADOR',  'MARCOS DA EMBALAGEM',    '0000001003', 2, upper(md5('630485')), NULL, NULL, NULL, 'F'),
  ('001', '    11', 'SUPERVISOR', 'CLÁUDIA SUPERVISORA',    '0000001004', 2, upper(md5('741596')), NULL, NULL, NULL, 'F'),
  ('001', '    12', 'EXPEDIDOR',  'SANDRA DA EXPEDIÇÃO',    '0000001005', 2, upper(md5('852607')), NULL, NULL, NULL, 'F')
ON CONFLICT DO NOTHING;

INSERT INTO user_permission (filusu, codusu, numper)
SELECT '001', p.codusu, p.numper
  FROM (VALUES ('     8', 307), ('     8', 83), ('     8', 176),
               ('     9', 307), ('     9', 83), ('     9', 306),
               ('    10', 307), ('    10', 84),
               ('    11', 307), ('    11', 84), ('    11', 85), ('    11', 163), ('    11', 213), ('    11', 431),
               ('    12', 307), ('    12', 86), ('    12', 248), ('    12', 253)) AS p(codusu, numper)
ON CONFLICT DO NOTHING;
