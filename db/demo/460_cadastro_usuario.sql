-- The registration clerk of the buying and stocking day, with a login role of the same name
-- (member of the users' group of 120_usuarios_filiais.sql) and a password of digits; the
-- database password and the system password are the same, the system password stored as the
-- program stores it (upper-case hexadecimal MD5).
--   CADASTRO     registration clerk: the product registration (3) with its price columns (70)
-- She may log in to the program (307).

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'CADASTRO') THEN
    BEGIN  -- another installation may create it at the same moment
      EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', 'CADASTRO', '141421', qualdono() || '_USUARIOS');
    EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
    END;
  END IF;
END $$;

INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, csenha, senha1, senha2, filatv, cfgini) VALUES
  ('001', '    23', 'CADASTRO', 'BEATRIZ DO CADASTRO', 2, upper(md5('141421')), NULL, NULL, NULL, 'F')
ON CONFLICT DO NOTHING;

INSERT INTO user_permission (filusu, codusu, numper)
SELECT '001', '    23', p.numper
  FROM (VALUES (307), (3), (70)) AS p(numper)
ON CONFLICT DO NOTHING;
